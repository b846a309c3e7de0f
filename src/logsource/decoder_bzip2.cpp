// The bzip2 decoder over libbz2; streams written one after another (the
// parallel compressors write one per share) are one log.
#include <bzlib.h>

#include <climits>
#include <cstdlib>

#include "logsource/decoder.h"
#include "logsource/decoder_input.h"

namespace tw {

// Decodes bzip2 data piece by piece, carrying on over streams that lie back to back. Bzip2Open
// starts the first stream; Bzip2Step lends libbz2 the unread input and the caller's buffer, then
// moves pos past what was taken. A finished stream sets betweenStreams, and the next step either
// starts another or ends the data.
struct Bzip2Stream {
    bz_stream bz;
    int open;
    int betweenStreams;
};

static int StartStream(Bzip2Stream* s) {
    s->bz.bzalloc = nullptr;
    s->bz.bzfree = nullptr;
    s->bz.opaque = nullptr;
    // Follows the result of each start, so that after a failed restart Bzip2Close does not end a
    // state that was never set up.
    s->open = BZ2_bzDecompressInit(&s->bz, 0, 0) == BZ_OK;
    return s->open;
}

// Another stream begins at the input's next byte ("BZh" and a digit).
static int StreamFollows(DecoderInput* in) {
    if (!DecoderInputFill(in)) return 0;
    const unsigned char* p = in->data + in->pos;
    size_t left = in->end - in->pos;
    return left >= 4 && CompressionOfHead(p, left) == Compression::kBzip2;
}

Bzip2Stream* Bzip2Open() {
    auto* s = static_cast<Bzip2Stream*>(calloc(1, sizeof(Bzip2Stream)));
    if (s == nullptr) return nullptr;
    if (!StartStream(s)) {
        free(s);
        return nullptr;
    }
    return s;
}

void Bzip2Close(Bzip2Stream* s) {
    if (s == nullptr) return;
    if (s->open) BZ2_bzDecompressEnd(&s->bz);
    free(s);
}

DecodeStep Bzip2Step(Bzip2Stream* s, DecoderInput* in, unsigned char* out, size_t cap,
                     size_t* made) {
    *made = 0;
    if (s->betweenStreams) {
        if (!StreamFollows(in)) return DecodeStep::kEnd;
        // The finished state is released before its fields are set up anew; when no stream
        // follows, Bzip2Close releases it.
        BZ2_bzDecompressEnd(&s->bz);
        if (!StartStream(s)) return DecodeStep::kDamaged;
        s->betweenStreams = 0;
    }
    int haveInput = DecoderInputFill(in);
    s->bz.next_in = reinterpret_cast<char*>(in->data + in->pos);
    s->bz.avail_in = static_cast<unsigned>(in->end - in->pos);
    s->bz.next_out = reinterpret_cast<char*>(out);
    s->bz.avail_out = static_cast<unsigned>(cap < UINT_MAX ? cap : UINT_MAX);
    int ret = BZ2_bzDecompress(&s->bz);
    // Untaken bytes stay for the next step: with end at 65536 and 1000 left over, pos becomes
    // 64536.
    in->pos = in->end - s->bz.avail_in;
    *made = cap - s->bz.avail_out;
    if (ret == BZ_STREAM_END) {
        // Reported as progress and not as a member's end, so a window may run on across streams.
        s->betweenStreams = 1;
        return DecodeStep::kProgress;
    }
    if (ret != BZ_OK) return DecodeStep::kDamaged;
    // Running out of input is not enough, as libbz2 may still hold output; the data is cut short
    // once nothing more comes out either.
    if (!haveInput && *made == 0) return DecodeStep::kCutShort;
    return DecodeStep::kProgress;
}

}  // namespace tw
