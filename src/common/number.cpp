// Thousands separators for the figures of the report and the progress line.
#include "common/number.h"

#include <cstring>

#include "common/text.h"

namespace tw {

// A nonzero count wins, printed as unsigned; otherwise billions and units join into one number,
// units padded to nine digits: 1 and 5 give "1,000,000,005".
void FormatWithCommas(char* out, int32_t count, uint32_t billions, uint32_t units) {
    char digits[kCommasSize];
    if (count != 0)
        FormatText(digits, "%u", static_cast<uint32_t>(count));
    else if (billions != 0)
        FormatText(digits, "%u%09u", billions, units);
    else
        FormatText(digits, "%u", units);
    size_t len = strlen(digits);
    size_t o = 0;
    for (size_t i = 0; i < len && o < kCommasSize - 1; i++) {
        out[o++] = digits[i];
        size_t rest = len - i - 1;
        // A comma goes in while a nonzero multiple of three digits remains: in "1234", rest is 3
        // after the 1.
        if (rest != 0 && rest % 3 == 0 && o < kCommasSize - 1) out[o++] = ',';
    }
    out[o] = '\0';
}

}  // namespace tw
