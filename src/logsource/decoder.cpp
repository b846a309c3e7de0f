// The decoder of a compressed log: the form found by its magic bytes, the
// input read in whole chunks, and the dispatch to the form's own decoder.
#include "logsource/decoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "logsource/decoder_input.h"

namespace tw {

// Finds a log's compression by its first bytes and hands out the decoded bytes through one
// interface. Opening allocates the decoder and the form's own state; DecoderRead then loops over
// Step, which passes the shared input and the room left in out to the form's decoder, and that
// draws compressed bytes through DecoderInputFill. The returned DecodeStep tells DecoderRead
// whether to go on, end the window, end the data or record a fault. kind and inflater must stay as
// set at opening, since Step and CloseStream cast stream by them.
struct Decoder {
    Compression kind;
    GzipInflater inflater;
    void* stream;  // the form's own state, of the type its Open gives
    int fault;
    // Set by the step that ends the data or fails; from then on DecoderRead gives 0 without
    // another Step.
    int ended;
    DecoderInput in;
};

static void* OpenStream(Compression kind, GzipInflater inflater);
static void CloseStream(Decoder* decoder);
static DecodeStep Step(Decoder* decoder, unsigned char* out, size_t cap, size_t* made);

Compression CompressionOfHead(const unsigned char* head, size_t len) {
    static const unsigned char kXzMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    static const unsigned char kZstdMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
    if (len >= 2 && head[0] == 0x1f && head[1] == 0x8b) return Compression::kGzip;
    // The length is checked before the bytes are compared, so head is not read past len. The
    // magic's closing zero byte counts too, hence memcmp and not a string compare.
    if (len >= sizeof kXzMagic && memcmp(head, kXzMagic, sizeof kXzMagic) == 0)
        return Compression::kXz;
    if (len >= sizeof kZstdMagic && memcmp(head, kZstdMagic, sizeof kZstdMagic) == 0)
        return Compression::kZstd;
    // "BZh" and the block size digit: a plain log's line hardly starts so.
    if (len >= 4 && head[0] == 'B' && head[1] == 'Z' && head[2] == 'h' && head[3] >= '1' &&
        head[3] <= '9')
        return Compression::kBzip2;
    return Compression::kNone;
}

Compression CompressionOfFd(int fd) {
    // Eight bytes cover the longest magic looked for, the six of xz; a shorter file passes on the
    // bytes it has.
    unsigned char head[8];
    ssize_t got = pread(fd, head, sizeof head, 0);
    return got > 0 ? CompressionOfHead(head, static_cast<size_t>(got)) : Compression::kNone;
}

const char* CompressionName(Compression kind) {
    switch (kind) {
        case Compression::kGzip:
            return "gzip";
        case Compression::kXz:
            return "xz";
        case Compression::kZstd:
            return "zstd";
        case Compression::kBzip2:
            return "bzip2";
        case Compression::kNone:
            break;
    }
    return "plain";
}

Decoder* DecoderOpen(Compression kind, int fd) {
    if (kind == Compression::kGzip) return DecoderOpenGzip(fd, GzipInflater::kFast);
    // Zeroed memory is the starting state: pos equal to end makes the first fill read the file,
    // and fault, ended and bytesIn begin at 0.
    auto* decoder = static_cast<Decoder*>(calloc(1, sizeof(Decoder)));
    void* stream = decoder != nullptr ? OpenStream(kind, GzipInflater::kZlib) : nullptr;
    // kNone has no stream, so it fails here just as a lack of memory does.
    if (stream == nullptr) {
        free(decoder);
        close(fd);
        return nullptr;
    }
    decoder->kind = kind;
    decoder->stream = stream;
    decoder->in.fd = fd;
    return decoder;
}

Decoder* DecoderOpenGzip(int fd, GzipInflater inflater) {
    auto* decoder = static_cast<Decoder*>(calloc(1, sizeof(Decoder)));
    if (decoder == nullptr) {
        close(fd);
        return nullptr;
    }
    void* stream =
        inflater == GzipInflater::kFast ? OpenStream(Compression::kGzip, inflater) : nullptr;
    // Without the fast inflater in the build, zlib reads the same bytes.
    if (stream == nullptr) {
        // The inflater that really opened the stream must be recorded, not the one asked for: it
        // decides the type stream is cast to later.
        inflater = GzipInflater::kZlib;
        stream = OpenStream(Compression::kGzip, inflater);
    }
    if (stream == nullptr) {
        free(decoder);
        close(fd);
        return nullptr;
    }
    decoder->kind = Compression::kGzip;
    decoder->inflater = inflater;
    decoder->stream = stream;
    decoder->in.fd = fd;
    return decoder;
}

void DecoderClose(Decoder* decoder) {
    if (decoder == nullptr) return;
    CloseStream(decoder);
    close(decoder->in.fd);
    free(decoder);
}

// Steps until out is full, a gzip member ends or the data does. With a cap of 131072, steps making
// 100000 and 31072 bytes fill one window; had the first step ended a member, 100000 would be
// returned and the next call would go on with the following member.
size_t DecoderRead(Decoder* decoder, unsigned char* out, size_t cap) {
    size_t total = 0;
    while (total < cap && !decoder->ended) {
        size_t made = 0;
        DecodeStep step = Step(decoder, out + total, cap - total, &made);
        total += made;
        if (step == DecodeStep::kProgress) continue;
        // An empty member ends no window.
        if (step == DecodeStep::kMemberEnd) {
            // Returning 0 for an empty member would look like the end of the log to the caller.
            if (total != 0) break;
            continue;
        }
        decoder->ended = 1;
        // The errno goes first: after a failed read DecoderInputFill gives 0 as it does at the
        // file's end, so the form may report data cut short or even a clean end. Bytes made before
        // the fault are still returned by this call.
        if (decoder->in.readErr != 0)
            decoder->fault = decoder->in.readErr;
        else if (step == DecodeStep::kDamaged)
            decoder->fault = kCompressedDataDamaged;
        else if (step == DecodeStep::kCutShort)
            decoder->fault = kCompressedDataCutShort;
    }
    return total;
}

int64_t DecoderBytesIn(const Decoder* decoder) {
    return decoder->in.bytesIn;
}

int DecoderFault(const Decoder* decoder) {
    return decoder->fault;
}

int DecoderFd(const Decoder* decoder) {
    return decoder->in.fd;
}

int HaveFastGzipInflater() {
    GzipFastStream* probe = GzipFastOpen();
    GzipFastClose(probe);
    return probe != nullptr;
}

int DecoderInputFill(DecoderInput* in) {
    if (in->pos < in->end) return 1;
    // Both are reset before the early return, so that a step run without input sees end - pos as 0
    // bytes.
    in->pos = 0;
    in->end = 0;
    if (in->atEof || in->readErr != 0) return 0;
    // Whole chunks, topped up only when empty: the count of bytes read then
    // steps as the zlib stream reader's did, and so do the pages' totals of
    // a log left in the middle.
    while (in->end < sizeof in->data) {
        ssize_t got = read(in->fd, in->data + in->end, sizeof in->data - in->end);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Bytes gathered before the failure are still handed on; readErr stops the next fill.
            in->readErr = errno != 0 ? errno : EIO;
            break;
        }
        if (got == 0) {
            in->atEof = 1;
            break;
        }
        in->end += static_cast<size_t>(got);
    }
    // The whole chunk counts at once, however little of it is decoded yet: a file of 100000 bytes
    // takes the count to 65536 and then to 100000.
    in->bytesIn += static_cast<int64_t>(in->end);
    return in->end != 0;
}

int GzipMemberFollows(DecoderInput* in) {
    if (!DecoderInputFill(in)) return 0;
    // pos stays on the magic, because the next step must give the inflater the member's header
    // from its first byte.
    if (in->end - in->pos >= 2) return in->data[in->pos] == 0x1f && in->data[in->pos + 1] == 0x8b;
    // One byte left in the chunk: the second lies in the next one.
    if (in->data[in->pos] != 0x1f) return 0;
    // The byte moves to the front of the buffer so that the next one read lands right behind it
    // and the header stays in one piece.
    in->data[0] = 0x1f;
    in->pos = 0;
    in->end = 1;
    ssize_t got = read(in->fd, in->data + 1, sizeof in->data - 1);
    if (got <= 0) return 0;
    in->end += static_cast<size_t>(got);
    // The byte carried over was already counted with its own chunk, so just the new ones are
    // added.
    in->bytesIn += got;
    return in->data[1] == 0x8b;
}

static void* OpenStream(Compression kind, GzipInflater inflater) {
    switch (kind) {
        case Compression::kGzip:
            if (inflater == GzipInflater::kFast) return GzipFastOpen();
            return GzipZlibOpen();
        case Compression::kXz:
            return XzOpen();
        case Compression::kZstd:
            return ZstdOpen();
        case Compression::kBzip2:
            return Bzip2Open();
        case Compression::kNone:
            break;
    }
    return nullptr;
}

static void CloseStream(Decoder* decoder) {
    void* s = decoder->stream;
    switch (decoder->kind) {
        case Compression::kGzip:
            if (decoder->inflater == GzipInflater::kFast)
                GzipFastClose(static_cast<GzipFastStream*>(s));
            else
                GzipZlibClose(static_cast<GzipZlibStream*>(s));
            break;
        case Compression::kXz:
            XzClose(static_cast<XzStream*>(s));
            break;
        case Compression::kZstd:
            ZstdClose(static_cast<ZstdStream*>(s));
            break;
        case Compression::kBzip2:
            Bzip2Close(static_cast<Bzip2Stream*>(s));
            break;
        case Compression::kNone:
            break;
    }
    decoder->stream = nullptr;
}

static DecodeStep Step(Decoder* decoder, unsigned char* out, size_t cap, size_t* made) {
    void* s = decoder->stream;
    DecoderInput* in = &decoder->in;
    switch (decoder->kind) {
        case Compression::kGzip:
            if (decoder->inflater == GzipInflater::kFast)
                return GzipFastStep(static_cast<GzipFastStream*>(s), in, out, cap, made);
            return GzipZlibStep(static_cast<GzipZlibStream*>(s), in, out, cap, made);
        case Compression::kXz:
            return XzStep(static_cast<XzStream*>(s), in, out, cap, made);
        case Compression::kZstd:
            return ZstdStep(static_cast<ZstdStream*>(s), in, out, cap, made);
        case Compression::kBzip2:
            return Bzip2Step(static_cast<Bzip2Stream*>(s), in, out, cap, made);
        case Compression::kNone:
            break;
    }
    // OpenStream gives null for kNone, so DecoderOpen returns no such decoder; kEnd would make a
    // read stop at once.
    return DecodeStep::kEnd;
}

}  // namespace tw
