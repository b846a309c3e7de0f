// The bucket hash of the reverse DNS cache: values of the lookup2 function
// for keys that end in every part of its 12-byte blocks.
#include "classify/hashtable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tw {
namespace {

TEST(HashTest, Lookup2Values) {
    struct Case {
        const char* key;
        uint32_t initval;
        uint32_t out;
    } cases[] = {
        {"", 0, 0xbd49d10du},
        {"10.20.30.40", 0, 0x1c1786bcu},      // 11 bytes: all three tail words
        {"192.168.100.200", 0, 0x644c0a93u},  // one block and a tail
        {"Four score and seven years ago", 0, 0x50f2424bu},
        {"127.0.0.1", 1, 0x927a3388u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, hash(reinterpret_cast<const uint8_t*>(c.key), strlen(c.key), c.initval))
            << "'" << c.key << "' " << c.initval;
    }
}

}  // namespace
}  // namespace tw
