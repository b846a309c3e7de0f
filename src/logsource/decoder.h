// Decompressing a log: one interface over the forms rotated logs come in,
// each form found by its magic bytes, never by the file's name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

enum class Compression { kNone, kGzip, kXz, kZstd, kBzip2 };

// Which inflater reads gzip: the fast one when the build has it, zlib
// otherwise. Both give the same bytes.
enum class GzipInflater { kFast, kZlib };

// The reason codes of a fault in compressed data (beside the errnos and
// kNotRegularFile of log_file.h and kLinkLeavesLogTree of log_links.h).
constexpr int kCompressedDataDamaged = -3;
constexpr int kCompressedDataCutShort = -4;

// Decoded output is handed out in windows of up to this many bytes, as the
// zlib stream reader with a 64 KiB buffer hands it out.
constexpr size_t kDecodeWindowSize = size_t{128} * 1024;

struct Decoder;

// The form whose magic bytes begin head (len bytes of the file's start);
// kNone for anything else, a file too short for any magic among it.
Compression CompressionOfHead(const unsigned char* head, size_t len);
// The form of the file open as fd, read with pread at offset 0 so that its
// position is kept; kNone when it cannot be read.
Compression CompressionOfFd(int fd);
// The word for a form in messages and in the manual ("gzip", "xz", ...).
const char* CompressionName(Compression kind);

// A decoder of kind reading the descriptor fd from its current position;
// the decoder owns fd (closed by DecoderClose, and on failure: null).
Decoder* DecoderOpen(Compression kind, int fd);
// The same for gzip with a chosen inflater (kFast without it in the build
// is zlib).
Decoder* DecoderOpenGzip(int fd, GzipInflater inflater);
void DecoderClose(Decoder* decoder);
// Decodes into out, at most cap bytes; stops early at the end of a gzip
// member. Returns the bytes made; 0 at the end of the data or at a fault
// (see DecoderFault), after everything decoded before it was handed out.
size_t DecoderRead(Decoder* decoder, unsigned char* out, size_t cap);
// Bytes read from the file so far: compressed bytes, in whole input chunks.
int64_t DecoderBytesIn(const Decoder* decoder);
// 0 while the data is sound; else kCompressedDataDamaged,
// kCompressedDataCutShort or the errno of a failed read.
int DecoderFault(const Decoder* decoder);
// The descriptor the decoder reads.
int DecoderFd(const Decoder* decoder);
// 1 when the build has the fast gzip inflater.
int HaveFastGzipInflater();

}  // namespace tw
