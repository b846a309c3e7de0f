#include "classify/pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classify/pattern_for_tests.h"
#include "pattern_reference.h"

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
    // The pattern a security review timed at 1.7 s per URL.
    std::string review = "";
    for (int i = 0; i < 30; i++) review += "/(*a|*a)";
    std::string url = "/" + std::string(233, 'a') + "/";
    EXPECT_EQ(WildcardMatch((review + "b").c_str(), url.c_str()), 1);
    EXPECT_EQ(WildcardMatch((review + "*").c_str(), url.c_str()), 1);
    EXPECT_EQ(WildcardMatch("/(*a|*a)(*a|*a)*", url.c_str()), 0);
}

TEST(Wildmat, PatternLengthLimit) {
    // 256 characters compile; a longer pattern is refused and matches
    // nothing, not even itself.
    std::string at(256, 'a');
    std::string beyond(257, 'a');
    EXPECT_EQ(WildcardMatch(at.c_str(), at.c_str()), 0);
    EXPECT_EQ(WildcardMatchIgnoringCase(at.c_str(), at.c_str()), 0);
    EXPECT_EQ(WildcardMatch(beyond.c_str(), beyond.c_str()), 1);
    EXPECT_EQ(WildcardMatchIgnoringCase(beyond.c_str(), beyond.c_str()), 1);
    EXPECT_EQ(DoMatch(beyond.c_str(), beyond.c_str()), -1);
    EXPECT_EQ(WildcardMatch((beyond + "*").c_str(), "a"), 1);
    EXPECT_EQ(WildcardMatch("*", beyond.c_str()), 0);
}

// Seeded, so that a failing case comes back on every run.
struct CaseGenerator {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 33);
    }
    std::string Draw(const char* alphabet, size_t maxLength) {
        size_t alphabetSize = std::char_traits<char>::length(alphabet);
        size_t length = Next() % (maxLength + 1);
        std::string text;
        for (size_t i = 0; i < length; i++) text += alphabet[Next() % alphabetSize];
        return text;
    }
};

// Letters of both cases, every special character of patterns (twice for
// the common ones), and a byte above ASCII.
constexpr const char* kPatternAlphabet = "aAb/**??[]^-\\\\(())||\xe9";
constexpr const char* kTextAlphabet = "aAbB/-]()|*\\\xe9";

// Compares the three entry points with the reference on every text for one
// pattern; counts disagreements and keeps the first in *first.
static int CountDisagreements(const std::string& pattern, const std::string* texts, int textCount,
                              std::string* first) {
    int disagreements = 0;
    auto check = [&](const char* what, const std::string& text, int got, int want) {
        if (got == want) return;
        if (disagreements++ == 0) {
            *first = std::string(what) + "('" + pattern + "', '" + text + "') gave " +
                     std::to_string(got) + ", the reference " + std::to_string(want);
        }
    };
    // One case at a time, so that each pattern is compiled once per case.
    for (int i = 0; i < textCount; i++) {
        const char* p = pattern.c_str();
        const char* t = texts[i].c_str();
        check("WildcardMatch", texts[i], WildcardMatch(p, t), ReferenceWildcardMatch(p, t));
        check("DoMatch", texts[i], DoMatch(t, p), ReferenceDoMatch(t, p));
    }
    for (int i = 0; i < textCount; i++) {
        const char* p = pattern.c_str();
        const char* t = texts[i].c_str();
        check("WildcardMatchIgnoringCase", texts[i], WildcardMatchIgnoringCase(p, t),
              ReferenceWildcardMatchIgnoringCase(p, t));
    }
    return disagreements;
}

struct DifferentialRound {
    const char* label;
    int patterns;
    size_t patternLength;
    int textsPerPattern;
    size_t textLength;
    size_t stateCap;  // 0: the built-in cap
};

TEST(Wildmat, AgreesWithTheReferenceOnRandomCases) {
    const DifferentialRound rounds[] = {
        {"short pairs", 40000, 10, 8, 12, 0},
        {"longer pairs", 3000, 24, 8, 60, 0},
        {"cache flushed every few states", 3000, 24, 8, 60, 3},
        {"one state at a time", 1000, 16, 8, 40, 1},
    };
    CaseGenerator generator{20240601};
    for (const DifferentialRound& round : rounds) {
        SetPatternStateCapForTests(round.stateCap);
        int disagreements = 0;
        std::string first;
        std::string texts[8];
        for (int n = 0; n < round.patterns; n++) {
            std::string pattern = generator.Draw(kPatternAlphabet, round.patternLength);
            for (int i = 0; i < round.textsPerPattern; i++) {
                texts[i] = generator.Draw(kTextAlphabet, round.textLength);
            }
            std::string firstHere;
            int here = CountDisagreements(pattern, texts, round.textsPerPattern, &firstHere);
            if (disagreements == 0 && here > 0) first = firstHere;
            disagreements += here;
        }
        EXPECT_EQ(disagreements, 0) << round.label << ": first " << first;
    }
    PatternReset();
}

TEST(Wildmat, BytesAboveAsciiAreSafe) {
    EXPECT_EQ(WildcardMatch("/\xe9t\xe9*", "/\xe9t\xe9/x"), 0);
    EXPECT_EQ(WildcardMatch("[\x80-\xff]", "\x90"), 0);
    EXPECT_EQ(WildcardMatch("[a-z]", "\x90"), 1);
    EXPECT_EQ(WildcardMatch(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace tw
