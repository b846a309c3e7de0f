// Domain-type codes turned into the descriptions of the networks file.
#include "classify/network.h"

#include <gtest/gtest.h>

#include <string>

#include "common/request.h"
#include "common/text.h"

namespace tw {
namespace {

std::string Fixture(const char* name) { return std::string(TW_TEST_DATA_DIR) + "/network_data/" + name; }

std::string Resolve(const char* code, const std::string& path) {
    char item[kFieldSize];
    CopyText(item, code);
    ResolveItem(item, path.c_str());
    return item;
}

TEST(ResolveItemTest, CodesBecomeDescriptions) {
    struct Case {
        const char* file;
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"Networks", "de", "Germany"},         // upper-cased, CR LF line end removed
        {"Networks", "COM", "Commercial"},
        {"Networks", "xyz", "XYZ"},            // not in the file: upper case only
        {"Networks", "edu", "Educational"},    // a code alone takes the next line
        {"Networks", "NET", "Network & <b>Provider</b>"},  // escaped where it is written
        {"Networks", "empty", "EMPTY"},        // no description at all: the code stays
        {"Networks", "Germany", "GERMANY"},    // descriptions are not codes
        {"NoEnd", "xy", "Last line without end"},
        {"missing-file", "de", "DE"},
        // A code is at most 19 characters; the rest of the run is read as
        // the start of the description.
        {"Long", "ABCDEFGHIJKLMNOPQRS", "TUVWXYZ rest"},
        {"Long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.code);
        EXPECT_EQ(Resolve(c.code, Fixture(c.file)), c.result);
    }
}

TEST(ResolveItemTest, LongDescriptionIsCutAt99) {
    EXPECT_EQ(Resolve("long", Fixture("Long")), std::string(99, 'D'));
    // The part of the line that did not fit is not taken for a code.
    EXPECT_EQ(Resolve("DDDDDDDDDDDDDDDDDDD", Fixture("Long")), "DDDDDDDDDDDDDDDDDDD");
    EXPECT_EQ(Resolve("after", Fixture("Long")), "After the long one");
}

TEST(ResolveItemTest, EmptyPathLeavesUpperCase) {
    EXPECT_EQ(Resolve("uk", ""), "UK");
    char item[kFieldSize];
    CopyText(item, "fr");
    ResolveItem(item, nullptr);
    EXPECT_STREQ(item, "FR");
}

}  // namespace
}  // namespace tw
