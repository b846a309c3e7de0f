// Thousands separators for every figure of the report and the progress line.
#include "common/number.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tw {
namespace {

// A count other than zero decides the text and is read as unsigned, so -1 prints as 4,294,967,295.
// With count 0 the number is billions * 1,000,000,000 + units: 1 and 5 give 1,000,000,005.
TEST(Number, FormatWithCommasGroupsDigitsByThree) {
    struct Case {
        const char* label;
        int32_t count;
        uint32_t billions;
        uint32_t units;
        const char* want;
    } cases[] = {
        {"seven digits", 1234567, 0, 0, "1,234,567"},
        {"three digits", 999, 0, 0, "999"},
        {"four digits", 1000, 0, 0, "1,000"},
        {"one digit", 7, 0, 0, "7"},
        {"count wins over the big number", 12, 3, 4, "12"},
        {"zero everywhere", 0, 0, 0, "0"},
        {"units only", 0, 0, 123456789, "123,456,789"},
        {"billions pad the units to nine digits", 0, 1, 5, "1,000,000,005"},
        {"count is unsigned", -1, 0, 0, "4,294,967,295"},
        {"largest big number", 0, 4294967295u, 999999999u, "4,294,967,295,999,999,999"},
    };
    for (const Case& c : cases) {
        char out[kCommasSize];
        // Fresh stack memory may happen to hold zeros; filling it with 'x' makes a missing
        // terminator show up in the comparison.
        memset(out, 'x', sizeof out);
        FormatWithCommas(out, c.count, c.billions, c.units);
        EXPECT_STREQ(out, c.want) << c.label;
    }
}

}  // namespace
}  // namespace tw
