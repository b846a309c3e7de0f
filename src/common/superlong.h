// A count too large for 32 bits, held as high * 1e9 + low.
#pragma once

#include <cstdint>

namespace tw {

struct SuperLong {
    uint32_t high;
    uint32_t low;  // always below 1,000,000,000
};

// Adds n; low stays below 1e9 and the carry goes into high.
SuperLong SuperLongAdd(SuperLong counter, uint32_t n);
double SuperLongToDouble(uint32_t high, uint32_t low);

}  // namespace tw
