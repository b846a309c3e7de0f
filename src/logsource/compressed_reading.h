// A compressed log read through its decoder: decoded windows handed out a
// block at a time, and the end of the decoded text kept for its dating.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logsource/decoder.h"

namespace tw {

struct CompressedReading;

// Reads the compressed log open as fd (from its current position) as kind;
// the reading owns fd. Null when it cannot be started (fd closed). Once
// read from, a helper thread decodes a few windows ahead of the reader
// (the reader decodes itself when no thread can be had).
CompressedReading* CompressedReadingOpen(Compression kind, int fd);
// The same for gzip with a chosen inflater, for tests that compare them.
CompressedReading* CompressedReadingOpenGzip(int fd, GzipInflater inflater);
// Stops the helper thread, if any, and closes the file.
void CompressedReadingClose(CompressedReading* reading);
// Up to cap next decoded bytes into out; 0 at the end or at a fault.
size_t CompressedReadingTake(CompressedReading* reading, unsigned char* out, size_t cap);
// Decodes the rest of the log without handing it out: the end of the text
// is then in hand.
void CompressedReadingDrain(CompressedReading* reading);
// Copies the last decoded bytes handed out or drained, in order, into out
// (at most cap; the last two windows' worth at most) and says whether
// they are the whole text from its start; returns how many.
size_t CompressedReadingTail(const CompressedReading* reading, unsigned char* out, size_t cap,
                             int* fromStart);
// Bytes decoded and handed out or drained so far.
int64_t CompressedReadingDecoded(const CompressedReading* reading);
// Compressed bytes read from the file for what was handed out so far, as
// a reading without a helper thread would have read them.
int64_t CompressedReadingBytesIn(const CompressedReading* reading);
// The compressed bytes CompressedReadingBytesIn has grown by since the
// last call: what the reader has yet to add to its total.
int64_t CompressedReadingNewBytesIn(CompressedReading* reading);
// Once Take has given 0: the decoder's fault (see DecoderFault); else 0.
int CompressedReadingFault(const CompressedReading* reading);
// The descriptor the reading reads.
int CompressedReadingFd(const CompressedReading* reading);

}  // namespace tw
