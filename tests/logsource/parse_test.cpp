// Dialect detection, format strings and line parsing, one small log per
// dialect.
#include <algorithm>
#include <cctype>
#include <vector>

#include "../support/files.h"
#include "fixture.h"

namespace tw {

namespace {

// Drives the log parser with text and compares what comes out, from whole sample files, single fed
// lines and a folder of mixed logs. HitText flattens a hit into one string, in the order time,
// host, URL, status, size, referrer, agent, realm, user, with (null) for an absent text, so that a
// table row can hold the expected hit. A line settles the dialect and format in the shared source
// and later lines are read by them, so tables whose rows must not see each other's state call
// Reset between them.
std::string HitText(const HitRecord& h) {
    return TmText(h.tm) + " " + Text(h.host) + " " + Text(h.url) + " " + std::to_string(h.status) +
           " " + std::to_string(h.bytes) + " " + Text(h.referrer) + " " + Text(h.agent) + " " +
           Text(h.realm) + " " + Text(h.user);
}

class ParseTest : public LogSourceTest {};

// One sample log and what reading it must give. The dialect and the format are those in force
// after the last line: w3c_iis4.log ends on S39x, the date, time and stem of the field list that
// came last, though its earlier hits also carry a host, a status and a size.
struct DialectCase {
    const char* file;
    const char* siteFormat;
    int dialect;
    const char* format;
    std::vector<std::string> hits;
};

// Dialects 10, 12 and 13 share the format Shmw1qrcfa; what stands before the request's date tells
// them apart, so the dialect must be checked beside the string. It also stays at 12 for
// combined_vhost.log, whose last lines are plain.
TEST_F(ParseTest, EveryDialectIsRecognisedAndParsed) {
    const DialectCase cases[] = {
        {"clf.log",
         nullptr,
         10,
         "Shmw1qrcfa",
         {"2000-10-10 13:55:36 127.0.0.1 /apache_pb.gif 200 2326 (null) (null) (null) frank",
          "2000-10-10 13:56:00 host.example.com /a.html 404 0 http://www.example.org/start.html "
          "Mozilla/4.08 [en] (Win98; I ;Nav) (null) (null)",
          "2000-10-10 13:57:00 host.example.com /q?x=1 200 10 (null) (null) (null) (null)",
          "2000-10-10 13:58:00 2001:db8::1 /v6 200 10 (null) curl/7 (null) (null)",
          "2000-10-10 14:01:00 h /only-method-and-path 304 0 (null) (null) (null) (null)"}},
        {"iis.log",
         nullptr,
         3,
         "Chw29v?m??cr??xefa",
         {"2000-10-10 13:55:36 192.168.1.1 /index.html?q=1 200 2000 http://ref.example/ "
          "Mozilla/4.0+(compatible) 10.0.0.1 (null)",
          "2000-10-10 13:57:00 192.168.1.3 /missing.html 404 300 (null) Lynx/2.8, 10.0.0.1 "
          "(null)"}},
        {"w3c_iis4.log",
         nullptr,
         4,
         "S39x",
         {"2000-10-10 13:55:36 10.0.0.1 /a.html?x=1 200 1234 http://ref.example/ "
          "Mozilla/4.0 (compatible; MSIE 5.0) (null) (null)",
          "2000-10-10 13:56:36 10.0.0.2 /b.html 304 0 (null) (null) (null) bob",
          "2000-10-11 01:02:03 (null) /after-new-header 0 0 (null) (null) (null) (null)"}},
        {"webstar21.log",
         nullptr,
         9,
         "T29khxcaf",
         {"2000-10-10 13:55:36 host.example.com /a.html 200 1234 http://ref.example/ Mozilla/3.0 "
          "(null) (null)",
          "2000-10-10 13:56:00 host2 /private 403 0 (null) Quoted Agent (null) (null)"}},
        {"webstar_logformat.log",
         nullptr,
         1,
         "T59khxc",
         {"2000-10-10 13:55:36 host.example.com /gone.html 404 0 (null) (null) (null) (null)"}},
        {"webstar_fields.log",
         nullptr,
         2,
         "T39rhxc",
         {"2000-10-10 13:55:36 host.example.com /x.html 200 10 (null) (null) (null) (null)"}},
        {"machttp.log",
         nullptr,
         6,
         "T29khxc",
         {"2000-10-10 13:55:36 host.example.com /folder/file.html?a:b 200 1234 (null) (null) "
          "(null) (null)",
          "2000-10-10 13:56:00 host.example.com /private 403 0 (null) (null) (null) (null)"}},
        {"website.log",
         nullptr,
         5,
         "T4h?mw?uf?arc?",
         {"2000-10-10 13:55:36 host.example.com /url.html 200 1234 http://ref.example/ "
          "Mozilla/4.0 realm1 user1"}},
        {"netscape.log",
         nullptr,
         7,
         "Sh?w1qrc",
         {"2000-10-10 13:55:36 10.1.1.1 /ns.html 200 99 (null) (null) (null) alice"}},
        {"site.log",
         "S0hur?? ",
         8,
         "S0hur",
         {"2000-11-23 12:20:00 visitor.example.com /own.html 200 0 (null) (null) (null) (null)"}},
        // Tabs: empty fields between two tabs keep their places.
        {"w3c_ext_tabs.log",
         nullptr,
         11,
         "T39?cp?Mxrfae",
         {"2021-03-04 05:06:07 198.51.100.20 /img/logo.png 200 5120 https://www.site.example/ "
          "Mozilla/5.0 (X11; Linux) cdn.site.example (null)",
          "2021-03-04 05:06:09 198.51.100.21 /search?q=a%20b 304 88 (null) curl/7.68.0 "
          "cdn.site.example (null)",
          "2021-03-04 05:06:10 (null) /empty/fields 404 0 (null) (null) cdn.site.example (null)"}},
        // Aligned columns, the DNS name before the address, a second list.
        {"w3c_ext_spaces.log",
         nullptr,
         11,
         "S39pxerca",
         {"2019-07-08 09:10:11 visitor.example /a.html?x=1 200 1234 http://ref.example/ "
          "Mozilla/5.0 (compatible; +http://bot.example/) (null) (null)",
          "2019-07-08 09:10:12 203.0.113.6 /b.html 301 0 (null) (null) (null) (null)",
          "2019-07-08 09:10:13 203.0.113.7 /c.html?q=2 404 77 (null) Agent With Pluses/1 (null) "
          "(null)"}},
        // The plain lines after the prefixed ones are read as before.
        {"combined_vhost.log",
         nullptr,
         12,
         "Shmw1qrcfa",
         {"2021-03-04 05:06:07 198.51.100.7 /index.html 200 5120 https://search.example/?q=site "
          "Mozilla/5.0 (X11; Linux x86_64) (null) (null)",
          "2021-03-04 05:06:08 198.51.100.8 /cart?id=7 302 0 (null) curl/7.68.0 (null) alice",
          "2021-03-04 05:06:09 198.51.100.9 /plain 200 10 (null) (null) (null) (null)",
          "2021-03-04 05:06:10 198.51.100.10 /port 200 11 (null) (null) (null) (null)"}},
        // A quoted list in the client's own place was read whole before,
        // and still is.
        {"combined_xff.log",
         nullptr,
         13,
         "Shmw1qrcfa",
         {"2021-03-04 05:06:07 203.0.113.9 /a 200 100 (null) Agent/1 (null) (null)",
          "2021-03-04 05:06:08 203.0.113.10 /b 200 200 (null) Agent/2 (null) (null)",
          "2021-03-04 05:06:09 10.0.0.4 /c 404 0 (null) (null) (null) bob",
          "2021-03-04 05:06:10 2001:db8::5 /d 200 400 (null) (null) (null) (null)",
          "2021-03-04 05:06:11 10.0.0.6 /e 200 500 (null) (null) (null) (null)",
          "2021-03-04 05:06:12 198.51.100.1, 10.0.0.7 /f 200 600 (null) (null) (null) (null)"}},
    };
    for (const DialectCase& c : cases) {
        Reset();
        UseZone("EST5");
        if (c.siteFormat != nullptr) SetFormat(c.siteFormat, kLevelForm);
        EXPECT_EQ(ParseFile(source, c.file, HitText), c.hits) << c.file;
        EXPECT_EQ(static_cast<int>(LogSourceCurLogFormat(source)), c.dialect) << c.file;
        EXPECT_EQ(Text(LogSourceKnownFormat(source)), c.format) << c.file;
    }
}

// Without a header the separators of the data line decide. Fifteen commas give dialect 3; with
// fourteen the line falls through to its spaces, and six of those are enough for 10. Twelve tabs
// give 5 and five give 6, but seven tabs with six spaces count as 10, while five spaces alone give
// no dialect.
TEST_F(ParseTest, DataLinesAreGuessedByTheirSeparators) {
    struct Case {
        const char* label;
        std::string line;
        int dialect;
    } cases[] = {
        {"14 commas is not IIS", "a, b, c, d, e, f, g, h, i, j, k, l, m, n, o", 10},
        {"15 commas is IIS", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p", 3},
        {"12 tabs", std::string("a") + std::string(12, '\t'), 5},
        {"5 tabs", "a\tb\tc\td\te\tf", 6},
        {"7 tabs, 6 spaces", "a\tb\tc\td\te\tf\tg\th 1 2 3 4 5 6", 10},
        {"5 spaces", "a b c d e f", 0},
        {"6 spaces", "a b c d e f g", 10},
    };
    for (const Case& c : cases) {
        Reset();
        HitRecord hit;
        Feed(c.line, &hit);
        EXPECT_EQ(static_cast<int>(LogSourceCurLogFormat(source)), c.dialect) << c.label;
    }
    // A skipped line leaves the format open for the next one.
    Reset();
    HitRecord hit;
    Feed("a b c d e f", &hit);
    // Five spaces are too few to choose a dialect, so no format may be kept; if one were, the
    // Combined line below would be split by it. That line has nine spaces and settles its own
    // format.
    EXPECT_EQ(LogSourceKnownFormat(source), nullptr);
    Feed("h - - [10/Oct/2000:13:55:36 -0700] \"GET /x HTTP/1.0\" 200 1", &hit);
    EXPECT_EQ(Text(LogSourceKnownFormat(source)), "Shmw1qrcfa");
}

// A field list is translated name by name into letters, with ? for a name that fills nothing, and
// unknown names at the end are cut. In the row with every W3C name, cs-method, cs-bytes and
// time-taken become ?, cs-host and cs(Host) both become M, date-local and time-local give 3 and 9
// again, and x-last disappears.
TEST_F(ParseTest, HeaderLinesBuildFormats) {
    struct Case {
        const char* label;
        // Fed in order, so a row also fixes what a later header does: the IIS software line turns
        // dialect 11 into 4 and keeps S39x, while a new field list replaces the letters of the old
        // one.
        std::vector<std::string> lines;
        // The first letter is the separator: T for the WebSTAR field lists, S for the W3C ones.
        // The same name can give different letters: c-ip is p in an extended list and h under IIS
        // software. Case matters for WebSTAR names, so date in !!LOG_FORMAT becomes ? while TIME
        // becomes 9.
        const char* format;
        int dialect;
    } cases[] = {
        {"upper-case fields with a date and a URL keep the WebSTAR table",
         {"#Fields: DATE TIME HOSTNAME URL"},
         "T39hx",
         2},
        {"lower-case fields before software are W3C extended",
         {"#Fields: date time c-ip cs-uri-stem"},
         "S39px",
         11},
        {"a WebSTAR reading without a URL gives way",
         {"#Fields: DATE Time x-edge cs(user-agent) CS(REFERER)"},
         "S39?af",
         11},
        {"another software, names aligned by blanks",
         {"#Software: Acme Cache/3.1", "#Fields:  c-ip\tdate   time  cs-uri  time-taken"},
         "Sp39u",
         11},
        {"software after the fields",
         {"#Fields: date time cs-uri-stem",
          "#Software: Microsoft Internet Information Services 10.0"},
         "S39x",
         4},
        {"every W3C name",
         {"#Fields: date time c-ip c-dns cs-username cs-method cs-uri-stem cs-uri-query cs-uri "
          "sc-status sc-bytes cs-bytes cs(Referer) cs(User-Agent) cs-host cs(Host) s-ip "
          "time-taken date-local time-local bytes cs(Referrer) x-last"},
         "S39pnw?xeurc?faMMm?39cf",
         11},
        {"a W3C list replaces a WebSTAR one",
         {"#Fields: DATE URL", "#Fields: date cs-uri"},
         "S3u",
         11},
        {"IIS software with any tail",
         {"#Software: Microsoft Internet Information Services 6.0",
          "#Fields: date time c-ip cs-method cs-uri-stem sc-status"},
         "S39h?xr",
         4},
        {"Dolphin Speedstar counts as IIS",
         {"#Software: Dolphin Speedstar 1.0", "#Fields: date time c-ip"},
         "S39h",
         4},
        {"trailing unknown names are cut",
         {"#Software: Microsoft Internet Information Server", "#Fields: date time x-unknown"},
         "S39",
         4},
        {"WebSTAR 2.1 only when exact",
         {"#Software: WebSTAR/2.1 beta", "#Fields: DATE TIME URL"},
         "T39x",
         2},
        {"W3C names ignore case after WebSTAR 2.1",
         {"#Software: WebSTAR/2.1", "#Fields: date cs(user-agent) c-dns"},
         "T2an",
         9},
        {"WebSTAR names are case-sensitive", {"!!LOG_FORMAT date TIME HOST"}, "T?9m", 1},
        {"WebSTAR common log format", {"!!LOG_FORMAT COMMON_LOG_FORMAT"}, "Shmw1qrcfa", 1},
        {"netscape with a tab changes nothing",
         {"format=%Ses->client.ip%\t%SYSDATE%"},
         "(null)",
         0},
        {"netscape names",
         {"format=%Ses->client.ip% - [%SYSDATE%] \"%Req->reqpb.uri%\""},
         "Sh?1u",
         7},
        {"a later header replaces an earlier one",
         {"!!LOG_FORMAT COMMON_LOG_FORMAT", "#Fields: DATE URL"},
         "T3x",
         2},
    };
    for (const Case& c : cases) {
        Reset();
        HitRecord hit;
        for (const std::string& line : c.lines) Feed(line, &hit);
        EXPECT_EQ(Text(LogSourceKnownFormat(source)), c.format) << c.label;
        EXPECT_EQ(static_cast<int>(LogSourceCurLogFormat(source)), c.dialect) << c.label;
    }
}

// With debug on, a newly settled dialect writes its name to the output. Seven lines are fed and
// seven names are expected; the format state is reset between lines that would otherwise be read
// under the dialect already settled. The two WebSTAR headers need no reset, since a header
// replaces the one before.
TEST_F(ParseTest, DialectNamesGoToTheDebugCell) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    SetOutStream(out);
    debug = 1;
    Apply();
    HitRecord hit;
    Feed("#Software: WebSTAR/2.1", &hit);
    Feed("!!LOG_FORMAT DATE", &hit);
    LogSourceResetFormatState(source);
    Feed("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p", &hit);
    SetFormat("S<b>", kLevelForm);
    LogSourceResetFormatState(source);
    Feed("x", &hit);
    // Drops the site format, which would otherwise be taken for the lines below as well; the
    // stream and the debug flag are then set again and applied.
    Reset();
    SetOutStream(out);
    debug = 1;
    Apply();
    Feed("#Fields: date cs-uri", &hit);
    LogSourceResetFormatState(source);
    Feed("v.example:80 10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1", &hit);
    LogSourceResetFormatState(source);
    Feed("10.0.0.9, 10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1", &hit);
    // The layer lets go of the stream before it is closed. fclose is also what brings text and
    // size up to date for an open_memstream, so the comparison has to follow it, and the buffer is
    // the test's to free.
    SetOutStream(nullptr);
    fclose(out);
    EXPECT_STREQ(text,
                 "W3C: WebStar 2.1<br>WebStar LogFormat<br>IIS/PWS<br>Specified: S&lt;b&gt;<br>"
                 "W3C: Extended<br>CLF/ELF: virtual host<br>CLF/ELF: forwarded-for<br>");
    free(text);
}

TEST_F(ParseTest, W3cListsTakeTheirSeparatorFromTheFirstDataLine) {
    struct Case {
        const char* label;
        std::vector<std::string> lines;  // the hit of the last one is checked
        // In the IIS row two spaces enclose an empty field: the stem is empty, /y lands in c-ip,
        // and the line still counts as a hit, with /y as its host and an empty URL.
        const char* expected;
    } cases[] = {
        {"a tab chooses tabs",
         {"#Fields: date cs-uri c-ip", "2000-10-10\t/x y\t1.2.3.4"},
         "2000-10-10 00:00:00 1.2.3.4 /x y 0 0 (null) (null) (null) (null)"},
        {"runs of spaces separate, a line of blanks chooses nothing",
         {"#Fields: date cs-uri c-ip", "   ", "  2000-10-10   /x   1.2.3.4"},
         "2000-10-10 00:00:00 1.2.3.4 /x 0 0 (null) (null) (null) (null)"},
        {"the choice holds for the later lines",
         {"#Fields: date cs-uri c-ip", "2000-10-10 /x 1.1.1.1", "2000-10-11\t/y z\t2.2.2.2"},
         "2000-10-11 00:00:00 (null) z\t2.2.2.2 0 0 (null) (null) (null) (null)"},
        {"a later list chooses again",
         {"#Fields: date cs-uri", "2000-10-10 /x", "#Fields: date cs-uri c-ip",
          "2000-10-11\t/y z\t2.2.2.2"},
         "2000-10-11 00:00:00 2.2.2.2 /y z 0 0 (null) (null) (null) (null)"},
        {"an IIS list after it splits on single spaces again",
         {"#Fields: date cs-uri", "2000-10-10 /x",
          "#Software: Microsoft Internet Information Server", "#Fields: date cs-uri-stem c-ip",
          "2000-10-11  /y"},
         "2000-10-11 00:00:00 /y  0 0 (null) (null) (null) (null)"},
    };
    for (const Case& c : cases) {
        Reset();
        UseZone("EST5");
        HitRecord hit;
        int got = 0;
        for (const std::string& line : c.lines) got = Feed(line, &hit);
        ASSERT_EQ(got, 1) << c.label;
        EXPECT_EQ(HitText(hit), c.expected) << c.label;
    }
}

TEST_F(ParseTest, PrefixedCombinedLinesAreToldByTheirShape) {
    // Near misses fill the end of the table: a port that is no number, an empty host, two spaces
    // after a comma, a quote left open. A bracketed entry needs a comma after it and a quoted
    // request behind the date, so [a b], c - - [d] alone is refused, while [a b], [c] - - [d] "r"
    // is found.
    struct Case {
        const char* line;
        int dialect;  // 0: not a prefixed line
        const char* visitor;
        const char* rest;
    } cases[] = {
        {"www.site.example:443 198.51.100.7 - - [d] r", 12, "198.51.100.7", "- - [d] r"},
        {"203.0.113.9, 10.0.0.2 - u [d]", 13, "203.0.113.9", "- u [d]"},
        {"a, b, c 10.0.0.1 - - [d]", 13, "a", "- - [d]"},
        {"a,b, c - - [d]", 13, "a", "- - [d]"},
        {"\"a, b\" 10.0.0.1 - - [d]", 13, "a", "- - [d]"},
        {"\"-\" 10.0.0.1 - - [d]", 13, "10.0.0.1", "- - [d]"},
        {"\"\" 10.0.0.1 - - [d]", 13, "10.0.0.1", "- - [d]"},
        // A list as a visitor wrote it, spaces and brackets in its entries:
        // read back from the date before the request.
        {"[01/Jan/2037:00:00:00 +0000], 203.0.113.5 - u [d] \"r\"", 13,
         "[01/Jan/2037:00:00:00 +0000]", "- u [d] \"r\""},
        {"[a b], [c] - - [d] \"r\"", 13, "[a b]", "- - [d] \"r\""},
        // Lines that the plain reading reads, or that no reading fits.
        {"10.0.0.1 - - [d]", 0, "", ""},
        {"10.0.0.1:80 - - [d]", 0, "", ""},
        {"2001:db8::1 x - - [d]", 0, "", ""},
        {"\"a, b\" - - [d]", 0, "", ""},
        {"host:http a - - [d]", 0, "", ""},
        {":443 a - - [d]", 0, "", ""},
        {"v:1, a - - [d]", 13, "v:1", "- - [d]"},
        {"a, b  - - [d]", 0, "", ""},
        {"a,  b - - [d]", 0, "", ""},
        {"v:1 a b c d [d]", 0, "", ""},
        {"v:1 a - -", 0, "", ""},
        {"\"a, b 10.0.0.1 - - [d]", 0, "", ""},
        {" a, b - - [d]", 0, "", ""},
        {"[a b] c - - [d] \"r\"", 0, "", ""},
        {"[a \\\" b], c - - [d] \"r\"", 0, "", ""},
        {"[a b], c - [d] \"r\"", 0, "", ""},
        {"[a b], c - - [d]", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        PrefixedLine found;
        int got = FindPrefixedLine(c.line, &found);
        EXPECT_EQ(got ? static_cast<int>(found.dialect) : 0, c.dialect) << c.line;
        if (!got || c.dialect == 0) continue;
        EXPECT_EQ(std::string(c.line + found.visitorStart, found.visitorLen), c.visitor) << c.line;
        EXPECT_STREQ(c.line + found.restStart, c.rest) << c.line;
    }
    // A visitor longer than a hit's text reaches the record cut.
    HitRecord hit;
    std::string line = std::string(300, 'a') +
                       ", 10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /x HTTP/1.0\" 200 1";
    ASSERT_EQ(Feed(line, &hit), 1);
    EXPECT_EQ(Text(hit.host), std::string(243, 'a'));
    EXPECT_EQ(LogSourceCurLogFormat(source), Dialect::kCombinedForwardedFor);
}

TEST_F(ParseTest, SiteFormatKeepsTheStrongestSource) {
    SetFormat("Shu??", kLevelAccount);
    SetFormat("Tu", kLevelConfig);                            // weaker than the account
    SetFormat("Xhu", kLevelAccount);                          // no separator letter
    SetFormat(std::string(244, 'S').c_str(), kLevelAccount);  // too long
    HitRecord hit;
    Feed("anything", &hit);
    EXPECT_EQ(Text(LogSourceKnownFormat(source)), "Shu");
    Reset();
    SetFormat("Shu", kLevelConfig);
    SetFormat("Thu", kLevelConfig);  // equal strength: the later wins
    Feed("anything", &hit);
    EXPECT_EQ(Text(LogSourceKnownFormat(source)), "Thu");
}

// One line read under one site format. The first letter sets the separator, S for a space, T for a
// tab, C for a comma with a space, and the letters after it name the fields in order: S3urc reads
// a date, a URL, a status and a size.
struct LineCase {
    const char* label;
    const char* format;
    // Brackets and quotes hide separators in a space format. [a "]" b] is one field because the
    // quoted bracket does not close it, whereas "a b"c" ends at its second quote and leaves c" /x
    // as the URL, since the new open quote swallows the line to its end.
    std::string line;
    const char* expected;  // HitText, or null when the line is skipped
};

TEST_F(ParseTest, FieldsAndTheirCodes) {
    const std::string longUrl = "/" + std::string(300, 'u');
    const std::string cutUrl = "/" + std::string(242, 'u');
    const LineCase cases[] = {
        {"empty code 3 field still counts, zero date fails", "T3u", "\t/x", nullptr},
        {"time alone is no date", "S9u", "12:00:00 /x", nullptr},
        {"stem and query", "S3xe", "2000-10-10 /s q=1",
         "2000-10-10 00:00:00 (null) /s?q=1 0 0 (null) (null) (null) (null)"},
        {"query without stem is skipped", "S3e", "2000-10-10 q=1", nullptr},
        {"full URL beats the parts", "S3xue", "2000-10-10 /stem /full q",
         "2000-10-10 00:00:00 (null) /full 0 0 (null) (null) (null) (null)"},
        {"later full URL wins", "S3uu", "2000-10-10 /one /two",
         "2000-10-10 00:00:00 (null) /two 0 0 (null) (null) (null) (null)"},
        {"dns name before address", "S3unp", "2000-10-10 /x name.example. 10.0.0.1",
         "2000-10-10 00:00:00 name.example /x 0 0 (null) (null) (null) (null)"},
        {"dash dns name gives the address", "S3unp", "2000-10-10 /x - 10.0.0.1:80",
         "2000-10-10 00:00:00 10.0.0.1 /x 0 0 (null) (null) (null) (null)"},
        {"explicit host beats both", "S3uhnp", "2000-10-10 /x - dns addr",
         "2000-10-10 00:00:00 - /x 0 0 (null) (null) (null) (null)"},
        {"result word only while status is 0", "T3urk", "2000-10-10\t/x\t301\tPRIV",
         "2000-10-10 00:00:00 (null) /x 301 0 (null) (null) (null) (null)"},
        {"numeric status always sets", "T3ukr", "2000-10-10\t/x\tOK\t500",
         "2000-10-10 00:00:00 (null) /x 500 0 (null) (null) (null) (null)"},
        {"strtol numbers, a size beyond 32 bits held", "S3urc", "2000-10-10 /x -5 4294967297",
         "2000-10-10 00:00:00 (null) /x -5 4294967295 (null) (null) (null) (null)"},
        {"long field cut to 243", "S3u", "2000-10-10 " + longUrl, nullptr},  // checked below
        {"quoted referrer loses its quotes", "S3uf", "2000-10-10 /x \"http://r/\"",
         "2000-10-10 00:00:00 (null) /x 0 0 http://r/ (null) (null) (null)"},
        {"empty realm and user are absent", "T3umw", "2000-10-10\t/x\t\t",
         "2000-10-10 00:00:00 (null) /x 0 0 (null) (null) (null) (null)"},
        {"bracket with quoted close inside", "S3uf", "2000-10-10 /x [a \"]\" b] tail",
         "2000-10-10 00:00:00 (null) /x 0 0 a \"]\" b (null) (null) (null)"},
        {"quoted space inside a plain field", "S3uf", "2000-10-10 /a\"b c\"d r",
         "2000-10-10 00:00:00 (null) /a\"b c\"d 0 0 r (null) (null) (null)"},
        {"open quote in a plain field runs to the end", "S3uf", "2000-10-10 /a\"b c d",
         "2000-10-10 00:00:00 (null) /a\"b c d 0 0 (null) (null) (null) (null)"},
        {"open quote in a bracket runs to the end", "S3uf", "2000-10-10 [x \"] y /u",
         "2000-10-10 00:00:00 (null) x \"] y /u 0 0 (null) (null) (null) (null)"},
        {"quoted field ends at its first quote", "S3fu", "2000-10-10 \"a b\"c\" /x",
         "2000-10-10 00:00:00 (null) c\" /x 0 0 a b (null) (null) (null)"},
        // Longer than one 16-byte step of the splitter's scan.
        {"long bracket with a quoted close far inside", "S3fu",
         "2000-10-10 [0123456789abcdefghij \"]]]\" 0123456789abcdefghij] /x",
         "2000-10-10 00:00:00 (null) /x 0 0 0123456789abcdefghij \"]]]\" 0123456789abcdefghij "
         "(null) (null) (null)"},
        {"long plain field with two quoted runs", "S3fu",
         "2000-10-10 /0123456789abcdef\"a b\"0123456789abcdef\"c d\"e /x",
         "2000-10-10 00:00:00 (null) /x 0 0 /0123456789abcdef\"a b\"0123456789abcdef\"c d\"e "
         "(null) (null) (null)"},
        {"long request line", "S3q",
         "2000-10-10 \"GET /0123456789abcdefghijklmnopqrstuvwxyz HTTP/1.0\"",
         "2000-10-10 00:00:00 (null) /0123456789abcdefghijklmnopqrstuvwxyz 0 0 (null) (null) "
         "(null) (null)"},
        {"two spaces enclose an empty field", "S3?u", "2000-10-10  /x",
         "2000-10-10 00:00:00 (null) /x 0 0 (null) (null) (null) (null)"},
        {"comma without space stays in the text", "C3u", "2000-10-10, /a,b",
         "2000-10-10 00:00:00 (null) /a,b 0 0 (null) (null) (null) (null)"},
        {"quoted comma does not split", "C3ua", "2000-10-10, /x, \"a, b\"",
         "2000-10-10 00:00:00 (null) /x 0 0 (null) \"a, b\" (null) (null)"},
        {"agent is left as written outside IIS 4", "S3ua", "2000-10-10 /x a+b%20c",
         "2000-10-10 00:00:00 (null) /x 0 0 (null) a+b%20c (null) (null)"},
        {"separator changes inside a format", "S3uTa", "2000-10-10 /x\tan agent",
         "2000-10-10 00:00:00 (null) /x\tan 0 0 (null) agent (null) (null)"},
    };
    for (const LineCase& c : cases) {
        Reset();
        UseZone("EST5");
        SetFormat(c.format, kLevelForm);
        HitRecord hit;
        int got = Feed(c.line, &hit);
        // A null expectation normally means that the line is skipped. The row with the long field
        // is the exception: it is recognised by its label, which must match this text exactly, and
        // its URL is compared with cutUrl in the last branch. A renamed label would make the row
        // demand that no hit comes.
        if (c.expected == nullptr && std::string(c.label) != "long field cut to 243") {
            EXPECT_EQ(got, 0) << c.label;
        } else if (c.expected != nullptr) {
            ASSERT_EQ(got, 1) << c.label;
            EXPECT_EQ(HitText(hit), c.expected) << c.label;
        } else {
            ASSERT_EQ(got, 1) << c.label;
            EXPECT_EQ(Text(hit.url), cutUrl);
        }
    }
}

// The port has to go before the dot: host.example.com.:8080 ends in a digit until :8080 is cut,
// and only then does the dot stand last. One colon marks a port, several mark an IPv6 address,
// which loses a port only when it stands in brackets; with the bracket left open, [::1 stays
// whole.
TEST_F(ParseTest, PortsAndTrailingDotsLeaveHosts) {
    const char* cases[][2] = {
        {"host.example.com.:8080", "host.example.com"},
        {"10.0.0.1:80", "10.0.0.1"},
        {"2001:db8::1", "2001:db8::1"},
        {"[2001:db8::1]:8080", "2001:db8::1"},
        {"[2001:db8::1]", "2001:db8::1"},
        {"[::1", "[::1"},
        {"-", "-"},
        {"", ""},
        {"a.", "a"},
    };
    for (const auto& c : cases) {
        char text[kFieldSize];
        snprintf(text, sizeof text, "%s", c[0]);
        TrimPort(text);
        TrimTrailingDot(text);
        EXPECT_STREQ(text, c[1]) << c[0];
    }
    TrimPort(nullptr);
    TrimTrailingDot(nullptr);
}

// Sizes and codes are read as 64-bit values that stop at the limits; a
// value that does not fit never wraps round into a plausible one.
TEST_F(ParseTest, NumbersThatDoNotFitNeverWrap) {
    // The same text is read once as a size and once as a status. A size stops at 4294967295 and is
    // 0 when the number is negative; a status that does not fit into 32 bits with a sign becomes
    // 0, but -5 and INT32_MIN are kept.
    struct Case {
        const char* field;
        uint32_t bytes;
        int32_t status;
    } cases[] = {
        {"404", 404u, 404},
        {"-5", 0u, -5},  // no size; a status no table knows
        {"-", 0u, 0},    // unparsable
        {"x12", 0u, 0},
        {"4294967295", 4294967295u, 0},           // the largest size
        {"4294967296", 4294967295u, 0},           // held, not wrapped to 0
        {"4294967700", 4294967295u, 0},           // not status 404
        {"2147483647", 2147483647u, 2147483647},  // the largest status
        {"2147483648", 2147483648u, 0},
        {"-2147483648", 0u, INT32_MIN},
        {"123456789012345678", 4294967295u, 0},
        {"99999999999999999999999", 4294967295u, 0},  // beyond 64 bits
        {"-9223372036854775809", 0u, 0},
        {"0000000000000000000012", 12u, 12},  // leading zeros do not count
        {"+7", 7u, 7},
    };
    HitRecord hit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The field stands in the status place and again in the size place. 4294967700 is
        // 4294967296 + 404, so keeping the low 32 bits would give a believable 404; the row
        // expects status 0 and the largest size.
        std::string line = std::string("h - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" ") +
                           c.field + " " + c.field;
        ASSERT_EQ(Feed(line, &hit), 1);
        EXPECT_EQ(hit.bytes, c.bytes);
        EXPECT_EQ(hit.status, c.status);
    }
}

TEST_F(ParseTest, LineReaderFollowsTheLineRules) {
    // The block reader of the logs reads a line whole up to 1 MiB and skips
    // a longer one whole; the direct readers of the date passes cut at 1535.
    const size_t max = kMaxLogLineLen;
    // The two lists differ only for lines beyond 1535 bytes. A line of 1536 y is cut by the direct
    // readers and comes whole from the block reader, and both then give next: the remainder of a
    // cut line must not appear as a line of its own. skipped counts the lines the block reader
    // passed over, also one at the end of a file without a line end.
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;  // the direct readers'
        std::vector<std::string> whole;  // the block reader's
        int64_t skipped;
    } cases[] = {
        {"CR LF and LF", "a\r\nb\n", {"a", "b"}, {"a", "b"}, 0},
        {"leading blank lines, no final end", "\n\n\nx", {"x"}, {"x"}, 0},
        {"lone CR", "a\rb\r\rc", {"a", "b", "c"}, {"a", "b", "c"}, 0},
        {"exactly 1535",
         std::string(1535, 'x') + "\nnext",
         {std::string(1535, 'x'), "next"},
         {std::string(1535, 'x'), "next"},
         0},
        {"1536",
         std::string(1536, 'y') + "\nnext",
         {std::string(1535, 'y'), "next"},
         {std::string(1536, 'y'), "next"},
         0},
        {"1536 before CR LF",
         std::string(1536, 'z') + "\r\nnext",
         {std::string(1535, 'z'), "next"},
         {std::string(1536, 'z'), "next"},
         0},
        {"100000",
         std::string(100000, 'w') + "\nafter",
         {std::string(1535, 'w'), "after"},
         {std::string(100000, 'w'), "after"},
         0},
        {"1 MiB exactly",
         std::string(max, 'm') + "\r\nafter",
         {std::string(1535, 'm'), "after"},
         {std::string(max, 'm'), "after"},
         0},
        {"1 MiB and one skipped whole",
         "before\n" + std::string(max + 1, 'n') + "\nafter",
         {"before", std::string(1535, 'n'), "after"},
         {"before", "after"},
         1},
        {"a longer last line without its end",
         "before\n" + std::string(max + 5000, 'e'),
         {"before", std::string(1535, 'e')},
         {"before"},
         1},
        {"0xFF belongs to the line",
         "a\xff"
         "b\n",
         {"a\xff"
          "b"},
         {"a\xff"
          "b"},
         0},
        {"empty file", "", {}, {}, 0},
        {"only line ends", "\r\n\r\n\n", {}, {}, 0},
    };
    std::string path = testing::TempDir() + "/tw_reader_test.log";
    for (const Case& c : cases) {
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        for (int direct = 0; direct < 2; direct++) {
            std::vector<std::string> got;
            if (direct) {
                FILE* in = fopen(path.c_str(), "rb");
                LineBuf line;
                while (ReadLineInto(in, &line) > 0) got.push_back(line.text);
                fclose(in);
            } else {
                // Starts the count of skipped lines again: the row with the overlong last line
                // leaves 1, and the 0xFF row after it expects 0.
                Reset();
                ASSERT_TRUE(LogSourceOpenLog(source, path.c_str()));
                while (LogSourceReadLogLine(source) > 0) got.push_back(LogSourceLineBuf(source));
                LogSourceCloseLog(source);
                EXPECT_EQ(LogSourceLongLinesSkipped(source), c.skipped) << c.label;
            }
            EXPECT_EQ(got, direct ? c.lines : c.whole)
                << c.label << (direct ? " (direct)" : " (block)");
        }
    }
    // A line across a block boundary, and the byte count of whole files.
    Reset();
    // With blocks of 8192 bytes, the 8190 letters and their line end fill 8191, so b is the last
    // byte of the first block and cdefgh starts the second. The line must be joined across the
    // two.
    std::string data = std::string(8190, 'a') + "\nbcdefgh\n" + std::string(20000, 'c');
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    ASSERT_TRUE(LogSourceOpenLog(source, path.c_str()));
    LogSourceReadLogLine(source);
    EXPECT_EQ(LogSourceReadLogLine(source), 7);
    EXPECT_STREQ(LogSourceLineBuf(source), "bcdefgh");
    SuperLong read = LogSourceGetTotalLogBytesRead(source);
    // Two whole blocks, 2 x 8192, though only 8199 bytes have been handed out as lines. low alone
    // is enough here, as the high part counts billions.
    EXPECT_EQ(read.low, 16384u);  // the block in hand is counted
    // Reads to the end, so that the count becomes the file size, 8190 + 1 + 8 + 20000 = 28199.
    while (LogSourceReadLogLine(source) > 0) {
    }
    read = LogSourceGetTotalLogBytesRead(source);
    EXPECT_EQ(read.low, data.size());
    LogSourceCloseLog(source);
    remove(path.c_str());
}

class MixedSiteTest : public LogFolderTest {
   protected:
    MixedSiteTest() : LogFolderTest("tw_mixed", "*.log") {}
};

// What one file settles on must not leak into the next: each file of the
// site is read in its own dialect, old and new ones in turn.
TEST_F(MixedSiteTest, EachFileKeepsItsOwnDialect) {
    // Written whole as b.log and again as the second line of d.log. There it is read under the
    // dialect of that file, so the same hit is expected once with 10 and once with 12.
    const char* clf = "10.0.0.1 - - [02/Oct/2000:10:00:00 -0500] \"GET /clf HTTP/1.0\" 200 1\n";
    // Columns aligned by runs of blanks, in the header as in the data; a run separates once here,
    // unlike in the IIS dialect, where two spaces enclose an empty field.
    WriteFile(dir + "/a.log", std::string("#Fields:  c-ip   date  time  cs-uri\n") +
                                  "10.0.0.2   2000-10-03   11:00:00   /w3c-spaces\n");
    WriteFile(dir + "/b.log", clf);
    WriteFile(dir + "/c.log",
              "#Fields: date time c-ip cs-uri-stem sc-bytes\n"
              "2000-10-04\t12:00:00\t10.0.0.3\t/w3c-tabs\t30\n");
    WriteFile(dir + "/d.log",
              "v.example:443 10.0.0.4 - - [05/Oct/2000:13:00:00 -0500] \"GET /vhost HTTP/1.0\" "
              "200 4\n" +
                  std::string(clf));
    // Under the IIS software line the plus in the agent stands for a space, so A+b must come back
    // as A b.
    WriteFile(dir + "/e.log",
              "#Software: Microsoft Internet Information Server 4.0\n"
              "#Fields: date time c-ip cs-uri-stem cs(User-Agent)\n"
              "2000-10-06 14:00:00 10.0.0.5 /iis A+b\n");
    WriteFile(dir + "/f.log",
              "10.0.0.6, 10.0.0.1 - - [07/Oct/2000:15:00:00 -0500] \"GET /xff HTTP/1.0\" 200 6\n");
    // No header here: five tabs alone lead to dialect 6.
    WriteFile(dir + "/g.log", "2000-10-08\t16:00:00\tOK\thost\t/machttp\t8\n");
    Init(&req, LocalTime(2000, 10, 1), LocalTime(2000, 10, 31, 23, 59, 59));
    std::vector<std::string> got;
    HitRecord hit;
    while (LogSourceNextLogFile(source)) {
        while (LogSourceParseNextLine(source, &hit)) {
            got.push_back(std::to_string(static_cast<int>(LogSourceCurLogFormat(source))) + " " +
                          TmText(hit.tm) + " " + Text(hit.host) + " " + Text(hit.url) + " " +
                          std::to_string(hit.bytes) + " " + Text(hit.agent));
        }
    }
    LogSourceNextLogFileDone(source);
    // The order in which the files are read is not part of the test. Sorting is by text, which
    // puts 10 to 13 before 4 and 6 and fixes the order of the list below.
    std::sort(got.begin(), got.end());
    const std::vector<std::string> expected = {
        "10 2000-10-02 10:00:00 10.0.0.1 /clf 1 (null)",
        "11 2000-10-03 11:00:00 10.0.0.2 /w3c-spaces 0 (null)",
        "11 2000-10-04 12:00:00 10.0.0.3 /w3c-tabs 30 (null)",
        "12 2000-10-02 10:00:00 10.0.0.1 /clf 1 (null)",
        "12 2000-10-05 13:00:00 10.0.0.4 /vhost 4 (null)",
        "13 2000-10-07 15:00:00 10.0.0.6 /xff 6 (null)",
        "4 2000-10-06 14:00:00 10.0.0.5 /iis 0 A b",
        "6 2000-10-08 16:00:00 host /machttp 8 (null)",
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace tw
