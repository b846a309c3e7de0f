// The one rule for link targets, and the link writer built on it.
#include "common/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw {
namespace {

// Plain http and https pass in both scopes, ftp and paths rooted at one slash in the site scope
// only. A second slash or a backslash after the first makes browsers read what follows as a host,
// and they drop tabs and line breaks inside an address, so such targets must fail as a whole.
TEST(Output, LinkTargetRuleBySchemeAndScope) {
    struct Case {
        const char* label;
        const char* target;
        int site;  // LinkScope::kSite
        int web;   // LinkScope::kWeb
    } cases[] = {
        {"http", "http://a.example/", 1, 1},
        {"http in capitals", "HTTP://a.example/", 1, 1},
        {"https in capitals", "HTTPS://a.example/", 1, 1},
        {"ftp is a site link only", "ftp://files.example/x", 1, 0},
        {"ftp in mixed case", "FtP://files.example/x", 1, 0},
        {"path of the site", "/index.html", 1, 0},
        {"root of the site", "/", 1, 0},
        {"another host without a scheme", "//evil.example/x", 0, 0},
        {"another host through a backslash", "/\\evil.example/x", 0, 0},
        {"script", "javascript:alert(1)", 0, 0},
        {"data", "data:text/html,x", 0, 0},
        {"scheme without slashes", "http:a.example", 0, 0},
        {"relative path", "index.html", 0, 0},
        {"tab before another host", "/\t/evil.example/", 0, 0},
        {"line feed inside a scheme", "ht\ntp://evil.example/", 0, 0},
        {"carriage return in a path", "/a\r/b", 0, 0},
        {"delete in an address", "http://a.example/\x7f", 0, 0},
        {"escape in a path", "/\x1b[31m", 0, 0},
        {"empty", "", 0, 0},
        {"null", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The call without a scope must agree with kSite, which pins the default argument.
        EXPECT_EQ(IsSafeLinkTarget(c.target), c.site);
        EXPECT_EQ(IsSafeLinkTarget(c.target, LinkScope::kSite), c.site);
        EXPECT_EQ(IsSafeLinkTarget(c.target, LinkScope::kWeb), c.web);
    }
}

// The buffer and its size are valid only after a flush or close, so the stream is closed before
// they are read. The writer is detached first so that it does not keep a closed stream, and the
// buffer is freed here because open_memstream hands it to the caller.
static std::string Link(const char* target, const char* text, LinkScope scope) {
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    SetOutStream(stream);
    OutLink(target, text, scope);
    SetOutStream(nullptr);
    fclose(stream);
    std::string out(data, size);
    free(data);
    return out;
}

TEST(Output, OutLinkEscapesBothOrWritesTextOnly) {
    EXPECT_EQ(Link("http://a.example/?a=1&b=\"2\"", "<A>", LinkScope::kSite),
              "<a href=\"http://a.example/?a=1&amp;b=&quot;2&quot;\" "
              "target=\"_blank\">&lt;A&gt;</a>");
    // A refused target leaves no anchor at all, but the text is still escaped.
    EXPECT_EQ(Link("javascript:alert('x')", "javascript:alert('x')", LinkScope::kSite),
              "javascript:alert(&#39;x&#39;)");
    EXPECT_EQ(Link("/a.html", "Home", LinkScope::kWeb), "Home");
    EXPECT_EQ(Link("", "Engine", LinkScope::kWeb), "Engine");
}

}  // namespace
}  // namespace tw
