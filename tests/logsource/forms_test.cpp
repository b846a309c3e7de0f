// Today's log forms: JSON lines, AWS balancer, S3 and CloudFront logs and
// HAProxy in syslog, one small log each, checked hit by hit.
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "logsource/guess_date.h"

namespace tw {

namespace {

// Time (calendar and value), client, URL, status, bytes, referrer, agent.
std::string HitText(const HitRecord& h) {
    return TmText(h.tm) + " " + std::to_string(h.time) + " " + Text(h.host) + " " + Text(h.url) +
           " " + std::to_string(h.status) + " " + std::to_string(h.bytes) + " " + Text(h.referrer) +
           " " + Text(h.agent);
}

class FormsTest : public LogSourceTest {};

struct FormCase {
    const char* file;
    Dialect dialect;
    std::vector<std::string> hits;
};

TEST_F(FormsTest, EachFormIsRecognisedAndReadHitByHit) {
    const FormCase cases[] = {
        // An unfinished object and a line of prose are skipped.
        {"nginx_json.log",
         Dialect::kJsonLines,
         {"2024-10-10 13:55:36 1728568536 192.0.2.10 /index.html?q=1 200 2326 "
          "https://ref.example/a Mozilla/5.0 (X11) \"quoted\"",
          "2024-10-10 13:56:00 1728568560 192.0.2.11 /form 404 512 (null) curl/8"}},
        // Behind a container runner's prefix; client_ip wins over remote_ip,
        // headers are arrays, a bracketed address loses its port.
        {"caddy_json.log",
         Dialect::kJsonLines,
         {"2024-10-10 13:55:36 1728568536 198.51.100.7 /beta/ 200 4096 https://example.com/ "
          "Firefox/121.0",
          "2024-10-10 13:56:40 1728568600 2001:db8::5 /health 204 0 (null) (null)"}},
        // StartLocal, as written, wins over StartUTC.
        {"traefik_json.log",
         Dialect::kJsonLines,
         {"2024-10-10 15:55:36 1728575736 203.0.113.4 /my/app?id=1 200 15 (null) "
          "Prometheus/2.40"}},
        // Application and classic lines; a TCP listener's line is no hit.
        {"alb.log",
         Dialect::kLoadBalancer,
         {"2024-10-10 13:55:36 1728568536 192.0.2.20 /path/index.html?x=1 200 24950 (null) "
          "Mozilla/5.0 (X11)",
          "2024-10-10 13:56:00 1728568560 192.0.2.21 / 503 57 (null) (null)"}},
        {"s3.log",
         Dialect::kS3Access,
         {"2024-10-10 13:55:36 1728568536 192.0.2.30 /index 200 368 https://ref.example/ "
          "Mozilla/5.0 (X11)",
          "2024-10-10 13:56:00 1728568560 192.0.2.31 /a.png?v=2 304 0 (null) aws-cli/2"}},
        // The agent is decoded as a W3C extended log's is.
        {"cloudfront.log",
         Dialect::kCloudFront,
         {"2024-10-10 13:55:36 1728568536 192.0.2.40 /index.html 200 2390 (null) "
          "Mozilla/5.0 (X11)",
          "2024-10-10 13:56:00 1728568560 192.0.2.41 /search?q=a 404 0 https://ref.example/ "
          "curl/8"}},
        // The year comes from the bracketed date; a proxy's notice, a bad
        // request and another program's line are no hits.
        {"haproxy_syslog.log",
         Dialect::kHaproxySyslog,
         {"2024-10-10 13:55:36 1728568536 192.0.2.50 /user/ 200 7456 (null) (null)",
          "2024-10-09 23:59:59 1728518399 192.0.2.51 /missing?a=b 404 120 (null) (null)"}},
    };
    for (const FormCase& c : cases) {
        Reset();
        UseZone("UTC0");
        EXPECT_EQ(ParseFile(source, c.file, HitText), c.hits) << c.file;
        EXPECT_EQ(LogSourceCurLogFormat(source), c.dialect) << c.file;
    }
}

// The dating of a log (its first and last time for the summary) reads the
// new forms' lines as their readers do: without it no such log is ever in
// a report's range.
TEST_F(FormsTest, EachFormIsDatedByItsReader) {
    const std::pair<const char*, int32_t> cases[] = {
        {"nginx_json.log", 1728568536},     {"caddy_json.log", 1728568536},
        {"traefik_json.log", 1728575736},   {"alb.log", 1728568536},
        {"haproxy_syslog.log", 1728568536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Reset();
        UseZone("UTC0");
        std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/data/" + c.first);
        std::string line;
        int32_t first = 0;
        while (first == 0 && std::getline(in, line)) {
            std::vector<char> text(line.begin(), line.end());
            text.push_back('\0');
            first = GuessDateTimeFromLine(&source->settings, text.data());
        }
        EXPECT_EQ(c.second, first);
    }
}

TEST_F(FormsTest, JsonTextsAreUnescapedAndCut) {
    Reset();
    UseZone("UTC0");
    const std::string longUrl(300, 'u');
    const std::string line = "{\"ts\":1728568536,\"uri\":\"/" + longUrl +
                             "\",\"http_user_agent\":\"a\\u00e9\\\\b\",\"status\":99999999999,"
                             "\"size\":-5}";
    HitRecord hit;
    ASSERT_EQ(LogSourceFeedLine(source, line.c_str(), line.size(), &hit), 1);
    EXPECT_EQ(Text(hit.url), "/" + longUrl.substr(0, kFieldSize - 2));
    EXPECT_EQ(hit.urlLen, static_cast<size_t>(kFieldSize - 1));
    EXPECT_EQ(Text(hit.agent), "a\xc3\xa9\\b");
    EXPECT_EQ(hit.status, 0);  // beyond 32 bits: no status
    EXPECT_EQ(hit.bytes, 0u);  // negative: none
    // Invalid JSON after a good start, a missing time, a missing URL.
    const char* const skipped[] = {"{\"ts\":1728568536,\"uri\":\"/a\"", "{\"uri\":\"/a\"}",
                                   "{\"ts\":1728568536}", "{\"ts\":1728568536,\"uri\":\"-\"}"};
    for (const char* text : skipped)
        EXPECT_EQ(LogSourceFeedLine(source, text, strlen(text), &hit), 0) << text;
}

// The virtual host of each JSON form's own key, nested in Caddy's request.
TEST_F(FormsTest, JsonLinesNameTheirVirtualHost) {
    const std::string longHost(300, 'h');
    const std::pair<std::string, std::string> cases[] = {
        {"{\"ts\":1728568536,\"uri\":\"/a\",\"host\":\"www.example.org\"}", "www.example.org"},
        {"{\"ts\":1728568536,\"request\":{\"uri\":\"/a\",\"host\":\"example.com\"}}",
         "example.com"},
        {"{\"StartUTC\":\"2024-10-10T13:55:36Z\",\"RequestPath\":\"/a\",\"RequestHost\":"
         "\"localhost\"}",
         "localhost"},
        {"{\"ts\":1728568536,\"uri\":\"/a\",\"host\":\"-\"}", "(null)"},
        {"{\"ts\":1728568536,\"uri\":\"/a\"}", "(null)"},
        {"{\"ts\":1728568536,\"uri\":\"/a\",\"host\":\"" + longHost + "\"}",
         longHost.substr(0, kFieldSize - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Reset();
        UseZone("UTC0");
        HitRecord hit;
        ASSERT_EQ(LogSourceFeedLine(source, c.first.c_str(), c.first.size(), &hit), 1);
        EXPECT_EQ(Text(hit.vhost), c.second);
        EXPECT_EQ(Text(hit.url), "/a");
    }
}

TEST_F(FormsTest, OlderDialectsAreNotTakenForNewForms) {
    struct Case {
        const char* label;
        const char* line;
        Dialect dialect;
    };
    const Case cases[] = {
        {"combined",
         "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1 \"-\" \"a\"",
         Dialect::kCombined},
        {"brace in a host",
         "{x} - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1 \"-\" \"a\"",
         Dialect::kCombined},
        {"short hex owner",
         "b659b576 bucket [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1 2 3",
         Dialect::kCombined},
    };
    for (const Case& c : cases) {
        Reset();
        HitRecord hit;
        LogSourceFeedLine(source, c.line, strlen(c.line), &hit);
        EXPECT_EQ(LogSourceCurLogFormat(source), c.dialect) << c.label;
    }
}

}  // namespace

}  // namespace tw
