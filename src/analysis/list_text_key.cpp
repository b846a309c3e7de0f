// The key of a counting list's texts: the comparison, which reads a word at
// a time where it can, and the hash that files a text in a list's table.
#include "analysis/list_text_key.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/request.h"

namespace tw {

// Byte order as unsigned characters; the case-insensitive form folds ASCII
// letters to lower case, as strcasecmp does. Equal runs are skipped eight
// bytes at a time: a word equal in both is equal folded too, and one
// holding the terminator ends the comparison. Word i is read only when the
// words before it are equal and hold no terminator, so only when both
// texts are longer than 8i bytes; an item is allocated up to the next
// multiple of 8 past its terminator (CountItemSize), so the word lies
// within it. The bytes behind a terminator may differ; the byte loop
// settles any word that is not equal.
int CompareText(const char* a, const char* b, int noCase) {
    size_t i = 0;
    for (; i + 8 <= static_cast<size_t>(kFieldSize); i += 8) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y) break;
        if (((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0) return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a) + i;
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b) + i;
    for (;; p++, q++) {
        int cx = *p;
        int cy = *q;
        if (noCase) {
            if (cx >= 'A' && cx <= 'Z') cx += 32;
            if (cy >= 'A' && cy <= 'Z') cy += 32;
        }
        if (cx != cy) return cx - cy;
        if (cx == 0) return 0;
    }
}

// The order of CompareText between the first len bytes of key (none of
// them 0) and an item's text, which may be shorter than the key: the item
// is read word by word only while it matches the key, so never past the
// word holding its terminator, and byte by byte from the first word that
// differs, so never past its terminator.
int CompareKey(const char* key, size_t len, const char* itemText, int noCase) {
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, key + i, 8);
        memcpy(&y, itemText + i, 8);
        if (x != y) break;
    }
    for (; i < len; i++) {
        int x = static_cast<unsigned char>(key[i]);
        int y = static_cast<unsigned char>(itemText[i]);
        if (noCase) {
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
        }
        if (x != y) return x - y;
    }
    return itemText[len] == '\0' ? 0 : -1;
}

// Turns the bytes 'A' to 'Z' of a word to lower case and leaves every
// other byte (those above 127 included) as it is.
static inline uint64_t FoldWord(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t low7 = x & ~kHigh;
    uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;    // high bit: byte >= 'A'
    uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
    uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;
    return x | (upper >> 2);
}

static inline uint64_t LoadWord(const char* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

static inline uint64_t LoadHalf(const char* p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

static inline uint64_t MixWord(uint64_t h, uint64_t w, uint64_t k) {
    h = (h ^ w) * k;
    return h ^ (h >> 32);
}

// A hash of the first len bytes as the list compares them (folded to lower
// case when noCase): sixteen bytes a round in two independent lanes, and a
// tail read with loads that end at the last byte, so that nothing past len
// is read and no byte goes through memory on its own. Only consistency
// matters, not the value: a text is hashed the same way wherever it is.
uint32_t HashText(const char* text, size_t len, int noCase) {
    constexpr uint64_t kA = 0xff51afd7ed558ccdULL;
    constexpr uint64_t kB = 0xc4ceb9fe1a85ec53ULL;
    uint64_t a = 0x9e3779b97f4a7c15ULL ^ len;
    uint64_t b = 0x2545f4914f6cdd1dULL;
    size_t i = 0;
    for (; i + 16 <= len; i += 16) {
        uint64_t x = LoadWord(text + i);
        uint64_t y = LoadWord(text + i + 8);
        if (noCase) {
            x = FoldWord(x);
            y = FoldWord(y);
        }
        a = MixWord(a, x, kA);
        b = MixWord(b, y, kB);
    }
    size_t rest = len - i;
    if (rest >= 8) {
        uint64_t x = LoadWord(text + i);
        a = MixWord(a, noCase ? FoldWord(x) : x, kA);
        i += 8;
        rest -= 8;
    }
    if (rest > 0) {
        uint64_t w;
        if (len >= 8) {
            // The last eight bytes, less those already taken.
            w = LoadWord(text + len - 8);
            if (noCase) w = FoldWord(w);
            w >>= 8 * (8 - rest);
        } else if (rest >= 4) {
            uint64_t lo = LoadHalf(text);
            uint64_t hi = LoadHalf(text + len - 4);
            if (noCase) {
                lo = FoldWord(lo);
                hi = FoldWord(hi);
            }
            w = lo | hi << (8 * (rest - 4));
        } else {
            auto byte = [text](size_t at) {
                return static_cast<uint64_t>(static_cast<unsigned char>(text[at]));
            };
            w = byte(0) | byte(rest / 2) << 8 | byte(rest - 1) << 16;
            if (noCase) w = FoldWord(w);
        }
        b = MixWord(b, w, kB);
    }
    uint64_t hash = (a ^ (b >> 17) ^ (b << 47)) * kB;
    uint32_t h = static_cast<uint32_t>(hash >> 32);
    return h != 0 ? h : 1;
}

}  // namespace tw
