/*
 * Pins down the edges of the text helpers: a cut at the buffer's capacity, the ends of a scanned
 * range, numbers too large for their type and broken escapes. CopyText, FormatText and the TextBuf
 * calls share one convention: the text is terminated even when cut, and a flag of 1 tells of the
 * cut. The tests are independent and work on local buffers, with tables for the value rules and a
 * full sweep of positions for the scan.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/superlong.h"

namespace tw {
namespace {

TEST(CopyText, CutsAtWidthMinusOneAndTerminates) {
    struct Case {
        const char* label;
        const char* src;
        const char* want;
        int cut;
    } cases[] = {
        {"empty", "", "", 0},
        {"null", nullptr, "", 0},
        {"capacity minus one", "abcd", "abcd", 0},
        {"at capacity", "abcde", "abcd", 1},
        {"beyond", "abcdefgh", "abcd", 1},
    };
    for (const Case& c : cases) {
        // Five bytes hold four characters and the terminator, so "abcde" is the shortest text that
        // is cut.
        char dst[5];
        memset(dst, 'x', sizeof dst);
        EXPECT_EQ(CopyText(dst, c.src), c.cut) << c.label;
        EXPECT_STREQ(dst, c.want) << c.label;
    }
}

// The wide scan against a byte walk: every start, end and target position of
// short and long texts, with and without room before the start for its
// tail read.
TEST(FindEitherByte, FindsTheFirstOfTwoBytesWithinTheRange) {
    // Larger than the highest end, 70, so the decoy bytes at to and to + 1 still lie inside the
    // buffer.
    std::vector<char> buf(80, 'x');
    for (size_t lo = 0; lo < 20; lo += 19) {
        for (size_t from = lo; from < 60; from++) {
            for (size_t to = from; to <= 70; to++) {
                // A hit at to or to + 1 lies outside the range, so those rounds expect the "not
                // found" answer, which is the end pointer. With from equal to to the range is
                // empty and the answer is the end as well.
                for (size_t hit = from; hit <= to + 1 && hit < buf.size(); hit++) {
                    std::fill(buf.begin(), buf.end(), 'x');
                    // Odd positions get the first byte sought and even ones the second, so both
                    // are tried across the range.
                    buf[hit] = (hit & 1) ? 'a' : 'b';
                    // The same bytes after the range must not be seen.
                    if (to < buf.size()) buf[to] = 'a';
                    if (to + 1 < buf.size()) buf[to + 1] = 'b';
                    const char* p = buf.data();
                    const char* want = hit < to ? p + hit : p + to;
                    EXPECT_EQ(FindEitherByte(p + lo, p + from, p + to, 'a', 'b'), want)
                        << lo << " " << from << " " << to << " " << hit;
                }
            }
        }
    }
}

TEST(FormatText, RemembersACut) {
    // "12-ab" fills the six bytes with its terminator; "123-ab" needs seven and loses its last
    // letter.
    char small[6];
    EXPECT_EQ(FormatText(small, "%d-%s", 12, "ab"), 0);
    EXPECT_STREQ(small, "12-ab");
    EXPECT_EQ(FormatText(small, "%d-%s", 123, "ab"), 1);
    EXPECT_STREQ(small, "123-a");

    char acc[8];
    TextBuf buf = MakeTextBuf(acc);
    TextBufAppend(&buf, "abc");
    TextBufPrintf(&buf, "%d", 1234);
    EXPECT_EQ(buf.cut, 0);
    // The seven characters "abc1234" already fill acc, so this append adds nothing and sets cut,
    // which stays readable after the call.
    TextBufAppend(&buf, "z");
    EXPECT_EQ(buf.cut, 1);
    EXPECT_STREQ(acc, "abc1234");
}

// Leading blanks and one sign are accepted, reading stops at the first other character, and text
// without digits gives 0. Values beyond int32_t stop at its limits instead of wrapping.
TEST(LeadingInt, ReadsDigitsAndSaturates) {
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  7x", 7},
        {"-15", -15},
        {"+3", 3},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingInt(c.text), c.want) << c.text;
    EXPECT_EQ(LeadingInt(nullptr), 0);
}

TEST(SuperLong, CarriesIntoHigh) {
    SuperLong s{0, 999999999u};
    s = SuperLongAdd(s, 1);
    EXPECT_EQ(s.high, 1u);
    EXPECT_EQ(s.low, 0u);
    // low stays below 1,000,000,000: adding 4,294,967,295 to 1 and 0 puts 4 into high, making 5,
    // and leaves 294,967,295.
    s = SuperLongAdd(s, UINT32_MAX);
    EXPECT_EQ(s.high, 5u);
    EXPECT_EQ(s.low, 294967295u);
    EXPECT_DOUBLE_EQ(SuperLongToDouble(s.high, s.low), 5294967295.0);
}

// Decoding is a single pass: "%2541" becomes "%41" and is not decoded again, and a plus made from
// "%2B" does not turn into a space. A percent without two hex digits stays as it is, and "%%"
// yields one percent.
TEST(DecodeTest, Table) {
    struct Case {
        const char* label;
        const char* in;
        const char* out;
    } cases[] = {
        {"empty", "", ""},
        {"plus and escape", "a+b%20c", "a b c"},
        {"two escapes", "%41%42", "AB"},
        {"lower-case hex", "%2f%2F", "//"},
        {"trailing lone percent", "abc%", "abc%"},
        {"percent and one digit at end", "x%4", "x%4"},
        {"percent, digit, non-digit", "%4g", "%4g"},
        {"percent and non-hex", "%zz", "%zz"},
        {"double percent", "%%41", "%41"},
        {"encoded plus stays plus", "%2B", "+"},
        {"encoded percent stays percent", "%2541", "%41"},
        {"site url", "http%3A%2F%2Fwww.example.com%2F", "http://www.example.com/"},
    };
    for (const Case& c : cases) {
        char buf[64];
        // decode works in place, so the literal is first copied into a writable buffer.
        snprintf(buf, sizeof buf, "%s", c.in);
        decode(buf);
        EXPECT_STREQ(c.out, buf) << c.label;
    }
}

}  // namespace
}  // namespace tw
