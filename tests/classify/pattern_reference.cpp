// The find-pattern matcher as it was before it ran in linear time: a
// recursive match with a memo of (text position, pattern position) cleared
// per call. It is kept, compiled only into the tests and the pattern
// benchmark, as the reference whose every result the matcher in
// src/classify/pattern.cpp must reproduce, odd corners included.
//
// Its notes as they stood:
//
// The case-insensitive form folds pattern and text characters as they are
// compared instead of matching lower-cased copies; the structural characters
// are not letters, so the result is the same and nothing is allocated per hit.
//
// Groups defeat the abort result: "(*|*)(*|*)(*|*)x" retries every split of
// the text in every alternative, so a short pattern typed in the form took
// seconds per hit, and a few more groups hours. A match from a given text
// position and pattern position always has the same result (the open-group
// count matters only as zero or not), so the recursive tries are remembered
// for the current call, which bounds the work by the product of the lengths.
#include "pattern_reference.h"

#include <cstdint>
#include <cstring>

namespace tw {

// Enough for a 243-character pattern against a 243-character URL; longer
// pairs are matched without the memo.
constexpr size_t kMemoCells = size_t{1} << 18;

struct MemoCell {
    uint32_t generation;  // the call the result belongs to
    int8_t result;
};

struct MatchCall {
    const char* text0;
    const char* pattern0;
    size_t patternLen;
    int fold;
    int memo;
};

// Process-wide scratch of 2 MiB, too large for a stack and reused by every
// call through its generation count. Only one thread ever matches: a
// pattern find keeps the reading on one thread (CanReadInParallel).
// PatternReset clears it.
static MemoCell mMemo[kMemoCells];
static uint32_t mMemoGeneration = 0;

static int Match(const char* text, const char* pattern, int fold);
static int Try(const MatchCall* call, const char* text, const char* p, int lbrace);
static int DoMatchAt(const MatchCall* call, const char* text, const char* p, int lbrace);

int ReferenceWildcardMatch(const char* pattern, const char* text) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    if (pattern[0] == '*' && pattern[1] == '\0') return 0;
    return Match(text, pattern, 0) == 1 ? 0 : 1;
}

int ReferenceWildcardMatchIgnoringCase(const char* pattern, const char* text) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    if (pattern[0] == '\0') return text[0] == '\0' ? 0 : 1;
    if (pattern[0] == '*' && pattern[1] == '\0') return 0;
    return Match(text, pattern, 1) == 1 ? 0 : 1;
}

int ReferenceDoMatch(const char* text, const char* pattern) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    return Match(text, pattern, 0);
}

void ReferencePatternReset() {
    memset(mMemo, 0, sizeof mMemo);
    mMemoGeneration = 0;
}

static int Match(const char* text, const char* pattern, int fold) {
    MatchCall call;
    call.text0 = text;
    call.pattern0 = pattern;
    call.patternLen = strlen(pattern);
    call.fold = fold;
    size_t cells = (strlen(text) + 1) * (call.patternLen + 1) * 2;
    // Without groups the abort result alone keeps the work polynomial.
    call.memo = cells <= kMemoCells && strchr(pattern, '(') != nullptr;
    if (call.memo && ++mMemoGeneration == 0) {
        // After 2^32 calls the old generations would come back: start over.
        memset(mMemo, 0, sizeof mMemo);
        mMemoGeneration = 1;
    }
    return DoMatchAt(&call, text, pattern, 0);
}

// DoMatchAt through the memo of the current call.
static int Try(const MatchCall* call, const char* text, const char* p, int lbrace) {
    if (!call->memo) return DoMatchAt(call, text, p, lbrace);
    size_t cell = ((static_cast<size_t>(text - call->text0) * (call->patternLen + 1)) +
                   static_cast<size_t>(p - call->pattern0)) *
                      2 +
                  (lbrace > 0 ? 1 : 0);
    if (mMemo[cell].generation == mMemoGeneration) return mMemo[cell].result;
    int result = DoMatchAt(call, text, p, lbrace);
    mMemo[cell].generation = mMemoGeneration;
    mMemo[cell].result = static_cast<int8_t>(result);
    return result;
}

// ASCII only: the program sets no locale.
static inline int Fold(int c, int fold) {
    return (fold && c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Tests the text character c against the set that starts after '[' at *pp
// (its '^' not yet skipped) and moves *pp past the closing ']', or to the
// end of the pattern when there is none. Members and ranges compare as
// signed bytes.
static int InSet(const char** pp, signed char c, int fold) {
    const char* p = *pp;
    int negate = 0;
    if (*p == '^') {
        negate = 1;
        p++;
    }
    int matched = 0;
    int last = 0;
    int haveLast = 0;
    int fc = Fold(c, fold);
    if (*p == ']' || *p == '-') {
        if (Fold(static_cast<signed char>(*p), fold) == fc) matched = 1;
        last = Fold(static_cast<signed char>(*p), fold);
        haveLast = 1;
        p++;
    }
    while (*p != '\0' && *p != ']') {
        if (*p == '-' && haveLast && p[1] != ']' && p[1] != '\0') {
            int hi = Fold(static_cast<signed char>(p[1]), fold);
            if (fc >= last && fc <= hi) matched = 1;
            last = hi;
            p += 2;
        } else {
            int m = Fold(static_cast<signed char>(*p), fold);
            if (m == fc) matched = 1;
            last = m;
            haveLast = 1;
            p++;
        }
    }
    if (*p == ']') p++;
    *pp = p;
    return matched != negate;
}

// Moves p, which stands just after a '|' of the group being left, past the
// rest of that group: '(' counts up and ')' down from a depth of 1.
static const char* SkipRestOfGroup(const char* p) {
    int depth = 1;
    while (*p != '\0') {
        if (*p == '(') {
            depth++;
        } else if (*p == ')') {
            if (--depth == 0) return p + 1;
        }
        p++;
    }
    return p;
}

// The characters of a group's end that the matching stands at: the ')'
// that closes it, or a '|' after which the other alternatives are skipped,
// with those of every enclosing group that ends there too. Returns where
// the pattern goes on.
static const char* PastGroupEnd(const char* p) {
    while (*p == ')') p++;
    while (*p == '|') {
        p = SkipRestOfGroup(p + 1);
        while (*p == ')') p++;
    }
    return p;
}

// The '|' or ')' that ends the alternative beginning at alt, at the
// alternative's own depth; the pattern's end when nothing ends it.
static const char* EndOfAlternative(const char* alt) {
    const char* q = alt;
    int depth = 1;
    while (*q != '\0') {
        if (*q == '(') {
            depth++;
        } else if (*q == ')') {
            if (--depth == 0) break;
        } else if (*q == '|' && depth == 1) {
            break;
        }
        q++;
    }
    return q;
}

// A run of '*' at p: the rest of the pattern tried from this text position
// and every later one.
static int MatchStar(const MatchCall* call, const char* text, const char* p, int lbrace) {
    while (*p == '*') p++;
    if (*p == '\0') return 1;
    for (;;) {
        int r = Try(call, text, p, lbrace);
        if (r != 0) return r;
        if (*text == '\0') return -1;
        text++;
    }
}

// A group at p ('('): each alternative in turn, each going on with what
// follows the group once it has matched its part.
static int MatchGroup(const MatchCall* call, const char* text, const char* p, int lbrace) {
    const char* alt = p + 1;
    for (;;) {
        if (Try(call, text, alt, lbrace + 1) == 1) return 1;
        const char* end = EndOfAlternative(alt);
        if (*end == '\0') return -1;
        if (*end == ')') return 0;
        alt = end + 1;
    }
}

static int DoMatchAt(const MatchCall* call, const char* text, const char* p, int lbrace) {
    const int fold = call->fold;
    for (;;) {
        if (*p == '\0') return *text == '\0' ? 1 : 0;
        if (*p == ')' || *p == '|') {
            // An alternative that reached its group's end goes on with what
            // follows the group; outside any group the pattern is broken.
            if (lbrace == 0) return -1;
            p = PastGroupEnd(p);
            if (*p == '\0') return *text == '\0' ? 1 : 0;
        }
        if (*text == '\0' && *p != '*' && *p != '(') return -1;
        switch (*p) {
            case '?':
                text++;
                p++;
                break;
            case '*':
                return MatchStar(call, text, p, lbrace);
            case '[': {
                p++;
                if (!InSet(&p, static_cast<signed char>(*text), fold)) return 0;
                text++;
                break;
            }
            case '\\':
                // A backslash at the very end compares the end of the
                // pattern with a text character, and so fails.
                p++;
                if (*p == '\0' || Fold(*p, fold) != Fold(*text, fold)) return 0;
                text++;
                p++;
                break;
            case '(':
                return MatchGroup(call, text, p, lbrace);
            default:
                if (Fold(*p, fold) != Fold(*text, fold)) return 0;
                text++;
                p++;
                break;
        }
    }
}

}  // namespace tw
