// The gzip decoder over ISA-L's inflater, several times zlib's speed on
// logs; built only where the library is found (TW_HAVE_ISAL), else its
// Open gives null and zlib reads gzip.
#include "logsource/decoder_input.h"

#ifdef TW_HAVE_ISAL
#include <isa-l/igzip_lib.h>

#include <cstdlib>
#endif

namespace tw {

#ifdef TW_HAVE_ISAL

struct GzipFastStream {
    inflate_state state;
    int betweenMembers;
    int headerChecked;  // the member's method and flags were looked at
};

static void StartMember(GzipFastStream* s) {
    isal_inflate_init(&s->state);
    // The gzip wrapper parsed and its check verified, as zlib does.
    s->state.crc_flag = ISAL_GZIP;
    s->headerChecked = 0;
}

// zlib refuses a member of another method than deflate or with a reserved
// flag set, where ISA-L reads on: both readers must take the same files.
static int HeaderAsZlibTakesIt(GzipFastStream* s, const DecoderInput* in) {
    if (s->headerChecked) return 1;
    s->headerChecked = 1;
    // A header cut by the chunk's end (four bytes of 64 KiB) goes unchecked.
    if (in->end - in->pos < 4) return 1;
    const unsigned char* head = in->data + in->pos;
    return head[2] == 8 && (head[3] & 0xE0) == 0;
}

GzipFastStream* GzipFastOpen() {
    auto* s = static_cast<GzipFastStream*>(calloc(1, sizeof(GzipFastStream)));
    if (s == nullptr) return nullptr;
    StartMember(s);
    return s;
}

void GzipFastClose(GzipFastStream* s) {
    free(s);
}

DecodeStep GzipFastStep(GzipFastStream* s, DecoderInput* in, unsigned char* out, size_t cap,
                        size_t* made) {
    *made = 0;
    if (s->betweenMembers) {
        if (!GzipMemberFollows(in)) return DecodeStep::kEnd;
        StartMember(s);
        s->betweenMembers = 0;
    }
    if (!DecoderInputFill(in)) return DecodeStep::kCutShort;
    if (!HeaderAsZlibTakesIt(s, in)) return DecodeStep::kDamaged;
    inflate_state* st = &s->state;
    st->next_in = in->data + in->pos;
    st->avail_in = static_cast<uint32_t>(in->end - in->pos);
    st->next_out = out;
    st->avail_out = static_cast<uint32_t>(cap);
    int ret = isal_inflate(st);
    in->pos = in->end - st->avail_in;
    *made = cap - st->avail_out;
    if (ret < 0) return DecodeStep::kDamaged;
    if (st->block_state == ISAL_BLOCK_FINISH) {
        s->betweenMembers = 1;
        return DecodeStep::kMemberEnd;
    }
    return DecodeStep::kProgress;
}

#else

struct GzipFastStream {};

GzipFastStream* GzipFastOpen() {
    return nullptr;
}

void GzipFastClose(GzipFastStream*) {}

DecodeStep GzipFastStep(GzipFastStream*, DecoderInput*, unsigned char*, size_t, size_t* made) {
    *made = 0;
    return DecodeStep::kDamaged;
}

#endif

}  // namespace tw
