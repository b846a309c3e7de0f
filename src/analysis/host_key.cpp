// The 64-bit hash of a client's host text.
#include "analysis/host_key.h"

#include <cstring>

#include "common/request.h"

namespace tw {

static constexpr uint64_t kMixPrime = 0x9E3779B97F4A7C15ull;
static constexpr uint64_t kOtherPrime = 0xC2B2AE3D27D4EB4Full;
static constexpr uint64_t kOtherLane = 0x165667B19E3779F9ull;

static uint64_t HashHostText(const char* text);
static void ReadLastBytes(const char* text, size_t len, uint64_t (&words)[2]);

uint64_t HostKeyOf(const char* host) {
    return MixBits(HashHostText(host));
}

// Sixteen bytes at a time in two lanes that do not wait for each other;
// the last sixteen bytes are read
// whole, overlapping the bytes before when the length is no multiple of
// sixteen, and shorter texts in two overlapping halves, so that no byte
// is read alone; the length is mixed in, so texts that overlap alike
// still differ.
static uint64_t HashHostText(const char* text) {
    const size_t len = text != nullptr ? strnlen(text, kFieldSize - 1) : 0;
    uint64_t h = kMixPrime;
    uint64_t other = h ^ kOtherLane;
    uint64_t words[2] = {0, 0};
    for (size_t i = 0; i + 16 < len; i += 16) {
        memcpy(words, text + i, 16);
        h = (h ^ words[0]) * kMixPrime;
        other = (other ^ words[1]) * kOtherPrime;
        h ^= h >> 29;
        other ^= other >> 31;
    }
    ReadLastBytes(text, len, words);
    h = (h ^ words[0] ^ (static_cast<uint64_t>(len) << 56)) * kMixPrime;
    other = (other ^ words[1]) * kOtherPrime;
    return (h ^ (h >> 31)) + (other ^ (other >> 29));
}

// The last min(len, 16) bytes of text into words, the rest of words 0.
static void ReadLastBytes(const char* text, size_t len, uint64_t (&words)[2]) {
    words[0] = 0;
    words[1] = 0;
    if (len >= 16) {
        memcpy(words, text + len - 16, 16);
    } else if (len >= 8) {
        memcpy(&words[0], text, 8);
        memcpy(&words[1], text + len - 8, 8);
    } else if (len >= 4) {
        uint32_t first;
        uint32_t last;
        memcpy(&first, text, 4);
        memcpy(&last, text + len - 4, 4);
        words[0] = first;
        words[1] = last;
    } else if (len > 0) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
        words[0] = static_cast<uint64_t>(bytes[0]) | static_cast<uint64_t>(bytes[len / 2]) << 8 |
                   static_cast<uint64_t>(bytes[len - 1]) << 16;
    }
}

}  // namespace tw
