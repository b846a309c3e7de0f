// Decimal figures with thousands separators, as the report header, the
// debugging rows and the progress line write them.
#pragma once

#include <cstdint>

namespace tw {

// FormatWithCommas writes at most 26 characters and a terminator.
constexpr int kCommasSize = 27;

// Writes into out (kCommasSize bytes) the decimal form of count, read as
// unsigned, with a ',' before every group of three digits; when count is 0,
// that of billions * 1e9 + units (units below 1e9, as a SuperLong holds it).
// The largest value, 4294967295 billions and 999999999 units, just fits.
void FormatWithCommas(char* out, int32_t count, uint32_t billions, uint32_t units);

}  // namespace tw
