// Outside text as UTF-8 in a page: well-formed sequences stand, each
// maximal invalid subpart becomes one U+FFFD (as browsers decode), and the
// HTML escapes are those of OutHtml.
#include "common/utf8_html.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/capture.h"

namespace tw {
namespace {

// The UTF-8 encoding of U+FFFD, the replacement character.
static const std::string kFffd = "\xEF\xBF\xBD";

static std::string Written(const std::string& text) {
    Capture cap;
    OutHtmlUtf8Len(text.data(), text.size());
    return cap.Text();
}

// The number of replacements follows from which second bytes a lead byte admits. After E0 only A0
// to BF may come, so in E0 80 AF the lead stands alone and the two other bytes are each invalid:
// three replacements. E2 82 is a proper beginning of a sequence, so cut short it counts as one
// subpart and gives a single replacement, and the byte that broke it off is written as usual.
TEST(Utf8Html, ValidTextStandsAndInvalidBytesBecomeReplacements) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    } cases[] = {
        {"ascii with every escape", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"Cyrillic phrase", "\xD0\xBF\xD1\x80\xD0\xB8 <b>", "\xD0\xBF\xD1\x80\xD0\xB8 &lt;b&gt;"},
        {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte, the highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"Latin-1 byte", "caf\xE9.html", "caf" + kFffd + ".html"},
        {"lone continuation", "\x80x", kFffd + "x"},
        {"0xFF", "\xFF", kFffd},
        {"overlong two-byte, each byte", "\xC0\xAF", kFffd + kFffd},
        {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"cut three-byte is one subpart", "\xE2\x82x", kFffd + "x"},
        {"cut at the end", "ab\xF0\x9F\x98", "ab" + kFffd},
        {"escape right after a replacement", "\xFF<", kFffd + "&lt;"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, Written(c.in)) << c.label;
}

// Both calls write into one capture, so the expected text is the anchor followed directly by the
// bare text of the refused link. The invalid byte is replaced in the address as well as in the
// text.
TEST(Utf8Html, LinkOnlyToASafeTargetBothPartsWritten) {
    Capture cap;
    OutLinkUtf8("http://x.example/caf\xE9", "caf\xE9");
    OutLinkUtf8("javascript:alert(1)", "<x>");
    EXPECT_EQ("<a href=\"http://x.example/caf" + kFffd +
                  "\" target=\"_blank\" rel=\"noopener\">caf" + kFffd + "</a>&lt;x&gt;",
              cap.Text());
}

}  // namespace
}  // namespace tw
