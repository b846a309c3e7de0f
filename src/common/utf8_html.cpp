// Outside text as well-formed UTF-8 in a page: runs of valid bytes go to
// the HTML escaper as they stand; each invalid subpart becomes U+FFFD, one
// replacement per maximal subpart as browsers decode it.
#include "common/utf8_html.h"

#include <cstring>

namespace tw {

static constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The range the second byte of a sequence must fall in, by its lead; the
// third and fourth bytes are 0x80 to 0xBF whatever the lead.
struct LeadRule {
    size_t length;  // 0: not a lead byte
    unsigned char low;
    unsigned char high;
};

static LeadRule LeadRuleOf(unsigned char lead);
static size_t MatchingBytes(const unsigned char* text, const unsigned char* end, LeadRule rule);

size_t Utf8SequenceLength(const unsigned char* text, const unsigned char* end) {
    if (text >= end) return 0;
    if (*text < 0x80) return 1;
    const LeadRule rule = LeadRuleOf(*text);
    if (rule.length == 0) return 0;
    return MatchingBytes(text, end, rule) == rule.length ? rule.length : 0;
}

size_t Utf8InvalidLength(const unsigned char* text, const unsigned char* end) {
    const LeadRule rule = LeadRuleOf(*text);
    if (rule.length == 0) return 1;
    const size_t matched = MatchingBytes(text, end, rule);
    return matched > 0 ? matched : 1;
}

void OutHtmlUtf8Len(const char* text, size_t len) {
    if (text == nullptr) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + len;
    const unsigned char* run = p;
    while (p < end) {
        if (*p < 0x80) {
            p++;
            continue;
        }
        const size_t valid = Utf8SequenceLength(p, end);
        if (valid > 0) {
            p += valid;
            continue;
        }
        OutHtmlLen(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        OutText(kReplacement);
        p += Utf8InvalidLength(p, end);
        run = p;
    }
    OutHtmlLen(reinterpret_cast<const char*>(run), static_cast<size_t>(end - run));
}

void OutHtmlUtf8(const char* text) {
    if (text != nullptr) OutHtmlUtf8Len(text, strlen(text));
}

void OutLinkUtf8(const char* target, const char* text, LinkScope scope) {
    if (!IsSafeLinkTarget(target, scope)) {
        OutHtmlUtf8(text);
        return;
    }
    OutText("<a href=\"");
    OutHtmlUtf8(target);
    OutText("\" target=\"_blank\" rel=\"noopener\">");
    OutHtmlUtf8(text);
    OutText("</a>");
}

static LeadRule LeadRuleOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

// How many bytes from text, the lead included, follow rule before the
// first that does not (at most rule.length).
static size_t MatchingBytes(const unsigned char* text, const unsigned char* end, LeadRule rule) {
    size_t n = 1;
    if (text + n >= end || text[n] < rule.low || text[n] > rule.high) return n;
    for (n = 2; n < rule.length; n++) {
        if (text + n >= end || text[n] < 0x80 || text[n] > 0xBF) return n;
    }
    return n;
}

}  // namespace tw
