// The xz decoder over liblzma; streams written one after another (xz
// appends so) are one log.
#include <lzma.h>

#include <cstdint>
#include <cstdlib>

#include "logsource/decoder_input.h"

namespace tw {

struct XzStream {
    lzma_stream strm;
};

XzStream* XzOpen() {
    auto* s = static_cast<XzStream*>(calloc(1, sizeof(XzStream)));
    if (s == nullptr) return nullptr;
    s->strm = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s->strm, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        free(s);
        return nullptr;
    }
    return s;
}

void XzClose(XzStream* s) {
    if (s == nullptr) return;
    lzma_end(&s->strm);
    free(s);
}

DecodeStep XzStep(XzStream* s, DecoderInput* in, unsigned char* out, size_t cap, size_t* made) {
    // At the file's end the decoder is told so, and says whether the last
    // stream was whole.
    lzma_action action = DecoderInputFill(in) ? LZMA_RUN : LZMA_FINISH;
    s->strm.next_in = in->data + in->pos;
    s->strm.avail_in = in->end - in->pos;
    s->strm.next_out = out;
    s->strm.avail_out = cap;
    lzma_ret ret = lzma_code(&s->strm, action);
    in->pos = in->end - s->strm.avail_in;
    *made = cap - s->strm.avail_out;
    if (ret == LZMA_STREAM_END) return DecodeStep::kEnd;
    if (ret == LZMA_OK) return DecodeStep::kProgress;
    if (ret == LZMA_BUF_ERROR) return *made != 0 ? DecodeStep::kProgress : DecodeStep::kCutShort;
    return DecodeStep::kDamaged;
}

}  // namespace tw
