// The zstd decoder over libzstd; the frames of a file (zstd -T0 writes
// several) are read one after another.
#include <zstd.h>

#include <cstdlib>

#include "logsource/decoder_input.h"

namespace tw {

struct ZstdStream {
    ZSTD_DStream* ds;
    int frameDone;  // the last call ended a frame and flushed it whole
};

ZstdStream* ZstdOpen() {
    auto* s = static_cast<ZstdStream*>(calloc(1, sizeof(ZstdStream)));
    if (s == nullptr) return nullptr;
    s->ds = ZSTD_createDStream();
    if (s->ds == nullptr) {
        free(s);
        return nullptr;
    }
    s->frameDone = 1;
    return s;
}

void ZstdClose(ZstdStream* s) {
    if (s == nullptr) return;
    ZSTD_freeDStream(s->ds);
    free(s);
}

DecodeStep ZstdStep(ZstdStream* s, DecoderInput* in, unsigned char* out, size_t cap, size_t* made) {
    *made = 0;
    int haveInput = DecoderInputFill(in);
    ZSTD_inBuffer input = {in->data + in->pos, in->end - in->pos, 0};
    ZSTD_outBuffer output = {out, cap, 0};
    // Without input the decoder may still hold output of the last frame.
    if (!haveInput && s->frameDone) return DecodeStep::kEnd;
    size_t ret = ZSTD_decompressStream(s->ds, &output, &input);
    in->pos += input.pos;
    *made = output.pos;
    if (ZSTD_isError(ret)) return DecodeStep::kDamaged;
    s->frameDone = ret == 0;
    if (!haveInput && output.pos == 0)
        return s->frameDone ? DecodeStep::kEnd : DecodeStep::kCutShort;
    return DecodeStep::kProgress;
}

}  // namespace tw
