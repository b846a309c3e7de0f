// What every decoder of decoder.cpp shares: the compressed input read from
// the file in whole chunks, and the result of one decoding step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// The input is read from the file in chunks of this size, as the zlib
// stream reader with a 64 KiB buffer reads it.
constexpr size_t kDecoderInputSize = size_t{64} * 1024;

struct DecoderInput {
    int fd;
    unsigned char data[kDecoderInputSize];
    size_t pos;  // next byte not yet given to the decoder
    size_t end;
    int64_t bytesIn;  // read from the file so far
    int atEof;        // the file gave no more
    int readErr;      // errno of a failed read; 0 none
};

// What one step of a form's decoder did.
enum class DecodeStep {
    kProgress,   // made output or took input; call again
    kMemberEnd,  // a gzip member ended; the window ends with it
    kEnd,        // the data ended cleanly
    kDamaged,    // the data is not what the form allows
    kCutShort,   // the file ended inside the data
};

// Reads the next chunk once every byte of the last one was taken; 0 at
// the file's end or on a failed read (readErr set).
int DecoderInputFill(DecoderInput* in);

// Each form's decoder: Open makes the state (null without memory), Step
// decodes from in into out (at most cap bytes, *made of them used), Close
// frees it. Step reads more input itself through DecoderInputFill.
struct GzipZlibStream;
GzipZlibStream* GzipZlibOpen();
DecodeStep GzipZlibStep(GzipZlibStream* s, DecoderInput* in, unsigned char* out, size_t cap,
                        size_t* made);
void GzipZlibClose(GzipZlibStream* s);

struct GzipFastStream;
GzipFastStream* GzipFastOpen();  // null too when the build lacks it
DecodeStep GzipFastStep(GzipFastStream* s, DecoderInput* in, unsigned char* out, size_t cap,
                        size_t* made);
void GzipFastClose(GzipFastStream* s);

struct XzStream;
XzStream* XzOpen();
DecodeStep XzStep(XzStream* s, DecoderInput* in, unsigned char* out, size_t cap, size_t* made);
void XzClose(XzStream* s);

struct ZstdStream;
ZstdStream* ZstdOpen();
DecodeStep ZstdStep(ZstdStream* s, DecoderInput* in, unsigned char* out, size_t cap, size_t* made);
void ZstdClose(ZstdStream* s);

struct Bzip2Stream;
Bzip2Stream* Bzip2Open();
DecodeStep Bzip2Step(Bzip2Stream* s, DecoderInput* in, unsigned char* out, size_t cap,
                     size_t* made);
void Bzip2Close(Bzip2Stream* s);

// A gzip member follows when the input's next two bytes are the magic
// (reading more input for them when needed); used between members.
int GzipMemberFollows(DecoderInput* in);

}  // namespace tw
