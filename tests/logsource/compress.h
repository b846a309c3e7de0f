// Text compressed in each form the logs come in, made with the libraries
// themselves, for the tests of the decoders and of the log list.
#pragma once

#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <string>

#include "logsource/decoder.h"

namespace tw {

// One gzip member holding text.
inline std::string GzipMember(const std::string& text) {
    z_stream z;
    // deflateInit2 reads the allocator fields; zeroed, they select zlib's own allocator.
    memset(&z, 0, sizeof z);
    // The 15 is the window size in bits, and adding 16 asks for a gzip header and trailer in place
    // of the zlib ones.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // One Z_FINISH call must write everything, so the room is sized for the worst case beforehand.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes written; leftover zeros would otherwise follow the member, which matters
    // when members are joined.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string XzStreamOf(const std::string& text) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // Both the starting offset in out and, after the call, the end of the written stream.
    size_t pos = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                      reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                      reinterpret_cast<uint8_t*>(&out[0]), &pos, out.size()),
              LZMA_OK);
    out.resize(pos);
    return out;
}

inline std::string ZstdFrameOf(const std::string& text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    size_t n = ZSTD_compress(&out[0], out.size(), text.data(), text.size(), 3);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

inline std::string Bzip2StreamOf(const std::string& text) {
    // Worst case for bzip2, one per cent and 600 bytes over the input: 1000 bytes of text get
    // 1610. The call below reads len as the room and sets it to the length used.
    unsigned len = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
    std::string out(len, '\0');
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &len, const_cast<char*>(text.data()),
                                       static_cast<unsigned>(text.size()), 9, 0, 0),
              BZ_OK);
    out.resize(len);
    return out;
}

// text in the form kind, as one member, stream or frame.
inline std::string Compressed(Compression kind, const std::string& text) {
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added kind.
    switch (kind) {
        case Compression::kGzip:
            return GzipMember(text);
        case Compression::kXz:
            return XzStreamOf(text);
        case Compression::kZstd:
            return ZstdFrameOf(text);
        case Compression::kBzip2:
            return Bzip2StreamOf(text);
        case Compression::kNone:
            break;
    }
    return text;
}

}  // namespace tw
