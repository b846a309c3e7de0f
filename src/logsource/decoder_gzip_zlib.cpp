// The gzip decoder over zlib: member after member, as the gzip tool reads a
// file of several; what follows the last member is not the log's.
#include <zlib.h>

#include <cstdlib>

#include "logsource/decoder_input.h"

namespace tw {

struct GzipZlibStream {
    z_stream z;
    int betweenMembers;
};

GzipZlibStream* GzipZlibOpen() {
    auto* s = static_cast<GzipZlibStream*>(calloc(1, sizeof(GzipZlibStream)));
    if (s == nullptr) return nullptr;
    // 15 + 16: the largest window, with the gzip wrapper and its check.
    if (inflateInit2(&s->z, 15 + 16) != Z_OK) {
        free(s);
        return nullptr;
    }
    return s;
}

void GzipZlibClose(GzipZlibStream* s) {
    if (s == nullptr) return;
    inflateEnd(&s->z);
    free(s);
}

DecodeStep GzipZlibStep(GzipZlibStream* s, DecoderInput* in, unsigned char* out, size_t cap,
                        size_t* made) {
    *made = 0;
    if (s->betweenMembers) {
        if (!GzipMemberFollows(in)) return DecodeStep::kEnd;
        inflateReset(&s->z);
        s->betweenMembers = 0;
    }
    if (!DecoderInputFill(in)) return DecodeStep::kCutShort;
    s->z.next_in = in->data + in->pos;
    s->z.avail_in = static_cast<uInt>(in->end - in->pos);
    s->z.next_out = out;
    s->z.avail_out = static_cast<uInt>(cap);
    int ret = inflate(&s->z, Z_NO_FLUSH);
    in->pos = in->end - s->z.avail_in;
    *made = cap - s->z.avail_out;
    if (ret == Z_STREAM_END) {
        s->betweenMembers = 1;
        return DecodeStep::kMemberEnd;
    }
    if (ret == Z_OK || ret == Z_BUF_ERROR) return DecodeStep::kProgress;
    return DecodeStep::kDamaged;
}

}  // namespace tw
