// Counting beyond 32 bits.
#include "common/superlong.h"

namespace tw {

// Adds to and converts counters kept as two base-1e9 digits, high and low.
static constexpr uint64_t kSuperLongBase = 1000000000u;

SuperLong SuperLongAdd(SuperLong counter, uint32_t n) {
    uint64_t t = static_cast<uint64_t>(counter.low) + n;
    if (t >= kSuperLongBase) {
        // With low 999999999 and n 5, t is 1000000004: high grows by 1, low becomes 4.
        counter.high += static_cast<uint32_t>(t / kSuperLongBase);
        counter.low = static_cast<uint32_t>(t % kSuperLongBase);
    } else {
        counter.low = static_cast<uint32_t>(t);
    }
    return counter;
}

double SuperLongToDouble(uint32_t high, uint32_t low) {
    return static_cast<double>(high) * 1e9 + static_cast<double>(low);
}

}  // namespace tw
