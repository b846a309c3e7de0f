#include "classify/truncate.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(IsIpAddr, TableOfCases) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"10.0.0.1", 1},       {" 10.0.0.1", 1},     {"10.0.0.1 extra", 1},
        {"10.0.0", 0},         {"10.0.0.1.5", 0},    {"256.0.0.1", 0},
        {"10.0.0.256", 0},     {"10.0.0.1x", 0},     {"a.b.c.d", 0},
        {"1..2.3", 1},         {".1.2.3", 1},        {"", 0},
        {"   ", 0},            {"2001:db8::1", 0},   {"1.2.3.99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIpAddr(c.text), c.want) << "'" << c.text << "'";
    EXPECT_EQ(IsIpAddr(nullptr), 0);
}

}  // namespace
}  // namespace tw
