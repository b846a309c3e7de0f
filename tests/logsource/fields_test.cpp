// The field splitter on the texts real servers write: long request lines
// and quotes inside quoted fields.
#include "fixture.h"

namespace tw {

namespace {

class FieldsTest : public LogSourceTest {};

std::string CombinedLine(const std::string& request, const std::string& referrer,
                         const std::string& agent) {
    return "10.0.0.1 - - [10/Oct/2000:13:55:36 -0500] \"" + request + "\" 404 847 \"" + referrer +
           "\" \"" + agent + "\"";
}

}  // namespace

// The cut to 243 characters is the URL's own: the method in front of it
// takes nothing from it, so both requests count as one URL.
TEST_F(FieldsTest, LongUrlIsCutAloneWhateverTheMethod) {
    const std::string url = "/" + std::string(299, 'u');
    const std::string cut = url.substr(0, kFieldSize - 1);
    for (const char* method : {"GET", "POST", "OPTIONS"}) {
        SCOPED_TRACE(method);
        HitRecord hit;
        ASSERT_EQ(Feed(CombinedLine(std::string(method) + " " + url + " HTTP/1.1", "-", "a"), &hit),
                  1);
        EXPECT_EQ(Text(hit.url), cut);
        EXPECT_EQ(hit.urlLen, cut.size());
        EXPECT_EQ(hit.status, 404);
        EXPECT_EQ(hit.bytes, 847u);
    }
}

TEST_F(FieldsTest, QuotesInsideQuotedFields) {
    struct Case {
        const char* label;
        std::string line;
        const char* url;
        int32_t status;
        uint32_t bytes;
        const char* referrer;
        const char* agent;
    } cases[] = {
        {"escaped quotes in the request",
         CombinedLine("GET /index.php?x=md5(\\\"hi\\\"));?> HTTP/1.1", "-", "agent"),
         "/index.php?x=md5(\"hi\"));?>", 404, 847, nullptr, "agent"},
        {"escaped quote in the referrer",
         CombinedLine("GET /a HTTP/1.1", "http://r.example/?q=\\\"x\\\"", "agent"), "/a", 404, 847,
         "http://r.example/?q=\"x\"", "agent"},
        {"escaped quote and backslash in the agent",
         CombinedLine("GET /a HTTP/1.1", "-", "Mozilla \\\"x\\\" C:\\\\dir"), "/a", 404, 847,
         nullptr, "Mozilla \"x\" C:\\dir"},
        {"a field ending in an escaped backslash",
         CombinedLine("GET /a\\\\b\\\\ HTTP/1.1\\\\", "-", "b\\\\"), "/a\\b\\", 404, 847, nullptr,
         "b\\"},
        // Only a backslash before a quote marks a field as escaped.
        {"a doubled backslash inside a field without quotes stays",
         CombinedLine("GET /a\\\\b HTTP/1.1", "-", "agent"), "/a\\\\b", 404, 847, nullptr, "agent"},
        // A server that writes quotes as they came: the field still ends at
        // the first quote, as it always has.
        {"unescaped quote in the agent",
         "10.0.0.1 - - [10/Oct/2000:13:55:36 -0500] \"GET /a HTTP/1.1\" 200 5 \"-\" "
         "\"Mozilla \"x\" y\"",
         "/a", 200, 5, nullptr, "Mozilla "},
        {"a backslash before no quote stays", CombinedLine("GET /a\\x22b HTTP/1.1", "-", "agent"),
         "/a\\x22b", 404, 847, nullptr, "agent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HitRecord hit;
        ASSERT_EQ(Feed(c.line, &hit), 1);
        EXPECT_EQ(Text(hit.url), c.url);
        EXPECT_EQ(hit.urlLen, strlen(c.url));
        EXPECT_EQ(hit.status, c.status);
        EXPECT_EQ(hit.bytes, c.bytes);
        EXPECT_EQ(Text(hit.referrer), Text(c.referrer));
        EXPECT_EQ(Text(hit.agent), Text(c.agent));
    }
}

}  // namespace tw

namespace tw {

// A line past the old 1535-character cut keeps its status, bytes, referrer
// and agent; one past 1 MiB is skipped, never read in part.
TEST_F(FieldsTest, LongLinesAreReadWhole) {
    for (size_t total : {size_t{1536}, size_t{100000}, kMaxLogLineLen}) {
        SCOPED_TRACE(total);
        std::string line =
            CombinedLine("GET /" + std::string(300, 'q') + " HTTP/1.1", "http://r/", "");
        line.insert(line.size() - 1, std::string(total - line.size(), 'a'));
        ASSERT_EQ(line.size(), total);
        HitRecord hit;
        ASSERT_EQ(Feed(line, &hit), 1);
        EXPECT_EQ(hit.status, 404);
        EXPECT_EQ(hit.bytes, 847u);
        EXPECT_EQ(Text(hit.referrer), "http://r/");
        EXPECT_EQ(Text(hit.agent), std::string(kFieldSize - 1, 'a'));
    }
    std::string line = CombinedLine("GET /a HTTP/1.1", "-", "");
    line.insert(line.size() - 1, std::string(kMaxLogLineLen + 1 - line.size(), 'a'));
    HitRecord hit;
    EXPECT_EQ(Feed(line, &hit), 0);
}

}  // namespace tw
