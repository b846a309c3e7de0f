#include "classify/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    int sensitive;    // WildcardMatch
    int insensitive;  // WildcardMatchIgnoringCase
};

TEST(Wildmat, TableOfCases) {
    const MatchCase cases[] = {
        // suffixes and case
        {"*.html", "/a/b.html", 0, 0},
        {"*.html", "/a/b.htm", 1, 1},
        {"*.HTML", "/a/b.html", 1, 0},
        {"/Docs/*", "/docs/x", 1, 0},
        // the "*" shortcut and empty strings
        {"*", "", 0, 0},
        {"*", "/anything", 0, 0},
        {"", "", 0, 0},
        {"", "/a", 1, 1},
        {"/a", "", 1, 1},
        {"**", "", 0, 0},
        {"a**b", "ab", 0, 0},
        {"a*b*c", "axxbyyc", 0, 0},
        {"a*b*c", "axxbyy", 1, 1},
        // the whole text must be consumed
        {"abc", "abcd", 1, 1},
        {"abc?", "abc", 1, 1},
        {"a?c", "abc", 0, 0},
        // alternation groups
        {"/docs/(a|b)*", "/docs/b/x", 0, 0},
        {"/docs/(a|b)*", "/docs/c/x", 1, 1},
        {"/x(|y)z", "/xz", 0, 0},
        {"/x(|y)z", "/xyz", 0, 0},
        {"/x(|y)z", "/xyyz", 1, 1},
        {"/x(y|)z", "/xz", 0, 0},
        {"a|b", "a", 1, 1},
        {"a|b", "b", 1, 1},
        {"a)b", "a)b", 1, 1},
        {"((a|b)c|d)e", "ace", 0, 0},
        {"((a|b)c|d)e", "bce", 0, 0},
        {"((a|b)c|d)e", "de", 0, 0},
        {"((a|b)c|d)e", "ce", 1, 1},
        {"(a|b", "a", 0, 0},
        {"(a|b", "b", 0, 0},
        {"(a|b", "c", 1, 1},
        {"(a|b", "ab", 1, 1},
        {"(A|b).GIF", "a.gif", 1, 0},
        {"*(.gif|.jpg)", "/i/x.jpg", 0, 0},
        {"*(.gif|.jpg)", "/i/x.png", 1, 1},
        {"(a*|b)c", "axxc", 0, 0},
        {"()", "", 0, 0},
        // sets
        {"[]a]", "]", 0, 0},
        {"[]a]", "a", 0, 0},
        {"[]a]", "b", 1, 1},
        {"[^a-c]", "d", 0, 0},
        {"[^a-c]", "b", 1, 1},
        {"[a-]", "-", 0, 0},
        {"[a-]", "a", 0, 0},
        {"[a-]", "b", 1, 1},
        {"[-a]", "-", 0, 0},
        {"[^]]", "]", 1, 1},
        {"[^]]", "x", 0, 0},
        {"[0-9]", "0", 0, 0},  // both ends of a range are in it
        {"[0-9]", "9", 0, 0},
        {"[1-8]", "0", 1, 1},
        {"[1-8]", "9", 1, 1},
        {"[x1-8]", "8", 0, 0},
        {"[A-C]x", "bx", 1, 0},
        {"[a-c]x", "Bx", 1, 0},
        {"[abc", "b", 0, 0},  // a set without ']' runs to the end
        {"[abc", "bc", 1, 1},
        {"[\\]]", "\\]", 0, 0},  // no escapes inside a set
        // escapes
        {"\\*", "*", 0, 0},
        {"\\*", "x", 1, 1},
        {"\\(", "(", 0, 0},
        {"\\(", "x", 1, 1},
        {"a\\|b", "a|b", 0, 0},
        {"\\\\", "\\", 0, 0},
        {"a\\", "a", 1, 1},
        {"a\\", "a\\", 1, 1},
        {"\\A", "a", 1, 0},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.sensitive)
            << "WildcardMatch('" << c.pattern << "', '" << c.text << "')";
        EXPECT_EQ(WildcardMatchIgnoringCase(c.pattern, c.text), c.insensitive)
            << "WildcardMatchIgnoringCase('" << c.pattern << "', '" << c.text << "')";
    }
}

TEST(Wildmat, InnerResultsAndAbort) {
    EXPECT_EQ(DoMatch("abc", "abc"), 1);
    EXPECT_EQ(DoMatch("abd", "abc"), 0);
    EXPECT_EQ(DoMatch("ab", "abc"), -1);    // the text ended first
    EXPECT_EQ(DoMatch("a", "a|b"), -1);     // '|' outside a group
    EXPECT_EQ(DoMatch("xyz", "*a*b"), -1);  // the abort passes out through '*'
}

TEST(Wildmat, CallerStringsAreNotChanged) {
    char pattern[] = "*.HTML";
    char text[] = "/A/B.html";
    EXPECT_EQ(WildcardMatchIgnoringCase(pattern, text), 0);
    EXPECT_STREQ(pattern, "*.HTML");
    EXPECT_STREQ(text, "/A/B.html");
}

TEST(Wildmat, ManyStarsOnALongTextEndQuickly) {
    // Without the abort result this would try every placement of the stars.
    std::string text(20000, 'a');
    EXPECT_EQ(WildcardMatch("*a*a*a*a*a*a*a*a*b", text.c_str()), 1);
    EXPECT_EQ(WildcardMatchIgnoringCase("*A*A*A*A*A*A*A*A*b", text.c_str()), 1);
}

TEST(Wildmat, StarsInsideGroupsDoNotRetryEverySplit) {
    // Each group doubles the tries of a plain backtracking match: eight of
    // them against a 200-character text would take days.
    std::string groups;
    for (int i = 0; i < 8; i++) groups += "(*|*)";
    std::string text(200, 'a');
    EXPECT_EQ(WildcardMatch((groups + "x").c_str(), text.c_str()), 1);
    EXPECT_EQ(WildcardMatch((groups + "a").c_str(), text.c_str()), 0);
    EXPECT_EQ(WildcardMatchIgnoringCase((groups + "A").c_str(), text.c_str()), 0);
    // The remembered tries belong to one call only.
    EXPECT_EQ(WildcardMatch("(*a|*b)(*c|*d)", "xaxd"), 0);
    EXPECT_EQ(WildcardMatch("(*a|*b)(*c|*d)", "xaxe"), 1);
    EXPECT_EQ(WildcardMatch("(*a|*b)(*c|*d)", "bc"), 0);
    EXPECT_EQ(WildcardMatch("(*a|*b)(*c|*d)", "cb"), 1);
}

TEST(Wildmat, BytesAboveAsciiAreSafe) {
    EXPECT_EQ(WildcardMatch("/\xe9t\xe9*", "/\xe9t\xe9/x"), 0);
    EXPECT_EQ(WildcardMatch("[\x80-\xff]", "\x90"), 0);
    EXPECT_EQ(WildcardMatch("[a-z]", "\x90"), 1);
    EXPECT_EQ(WildcardMatch(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace tw
