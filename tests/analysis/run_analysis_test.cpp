// The analysis driver over small logs written by each test: which hit
// reaches which counter, the range, the keep-alive output, the memory cap.
#include "analysis/run_analysis.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "analysis/list.h"
#include "analysis/run_analysis_for_tests.h"
#include "analysis/smart_memory.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "logsource/settings.h"
#include "report/report_header.h"
#include "request/request_flow.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {
namespace {

// One combined-format line of 5 March 2001 (a Monday) at the given time.
static std::string Line(const char* host, const char* time, const char* url, int status = 200,
                        int bytes = 100, const char* referrer = "-",
                        const char* agent = "Mozilla/4.7 [en] (X11; I; Linux)",
                        const char* realm = "-", const char* user = "-", int day = 5) {
    char line[1024];
    snprintf(line, sizeof line,
             "%s %s %s [%02d/Mar/2001:%s +0000] \"GET %s HTTP/1.0\" %d %d \"%s\" \"%s\"", host,
             realm, user, day, time, url, status, bytes, referrer, agent);
    return line;
}

// The page without the lines of the clock: the time the report took and
// the date of the report, which differ from one run to the next (the date's
// minute may turn between two runs of a test).
static std::string WithoutTimeLine(std::string page) {
    for (const char* line : {"Time required to generate report", "<b>Date of Report:</b>"}) {
        size_t at = page.find(line);
        if (at != std::string::npos) page.erase(at, page.find('\n', at) - at);
    }
    return page;
}

// The value cell of a header row.
static std::string HeaderCell(const std::string& out, const std::string& label) {
    std::string key = "<b>" + label + "</b></td><td width=\"50%\">";
    size_t at = out.find(key);
    if (at == std::string::npos) return "(no row)";
    at += key.size();
    return out.substr(at, out.find('<', at) - at);
}

class Driver : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ListReset();
        SmartMemoryReset();
        RequestFiltersReset();
        BrowserBrandsReset();
        DNSLookupReset();
        SearchReset();
        SearchPhrasesReset();
        ResetAnalysis();
        ReportReset();
        char tmpl[] = "/tmp/tw_driver_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        CgiEnvironment env;
        initialize(&req_, &env);
        FormatText(req_.logs, "%s/access_log*", dir_.c_str());
        CopyText(req_.homeUrl, "http://www.site.example");
        CopyText(req_.title, "Test Site");
        CopyText(req_.tallywhirlPath, "/tallywhirl");
        CopyText(req_.dateStart, "03052001");
        CopyText(req_.dateEnd, "03052001");
        CopyText(req_.findPath, "/");
        req_.subdirs = 1;
    }
    void TearDown() override {
        for (const std::string& f : files_) unlink(f.c_str());
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
    }
    // A new directory and request for the next case of a table.
    void Fresh() {
        TearDown();
        files_.clear();
        SetUp();
    }
    void WriteLog(const char* name, const std::vector<std::string>& lines) {
        std::string path = dir_ + "/" + name;
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (const std::string& l : lines) fprintf(f, "%s\n", l.c_str());
        fclose(f);
        files_.push_back(path);
    }
    std::string Run() {
        Capture cap;
        CgiEnvironment env;
        memset(&env, 0, sizeof env);
        AnalyzeLogs(&req_, &env);
        return cap.Text();
    }
    std::string dir_;
    std::vector<std::string> files_;
    ReportRequest req_;
};

TEST_F(Driver, FindRestriction) {
    struct Case {
        const char* label;
        const char* find;
        int subdirs, pattern, caseSensitive, showQuery;
        const char* hits;
        const char* shown;  // the find path in the header
    } cases[] = {
        {"root alone without subdirs", "/", 0, 0, 0, 0, "1", "/"},
        {"prefix with subdirs", "/docs", 1, 0, 0, 0, "5", "/docs"},
        {"prefix is case-sensitive on request", "/docs", 1, 0, 1, 0, "4", "/docs"},
        {"pattern with subdirs gains a star", "/docs/x*.html", 1, 1, 0, 0, "1", "/docs/x*.html*"},
        {"query is cut before the comparison", "/docs/y.html", 0, 0, 0, 0, "1", "/docs/y.html"},
        {"showquery keeps the query", "/docs/y.html", 0, 0, 0, 1, "0", "/docs/y.html"},
        {"pattern ignoring case", "*.HTML", 0, 1, 0, 0, "6", "*.HTML"},
        {"pattern regarding case", "*.HTML", 0, 1, 1, 0, "0", "*.HTML"},
    };
    for (const Case& c : cases) {
        Fresh();
        WriteLog("access_log", {
                                   Line("h1", "10:00:00", "/"),
                                   Line("h1", "10:00:01", "/docs/a.html"),
                                   Line("h1", "10:00:02", "/docsold/b.html"),
                                   Line("h1", "10:00:03", "/DOCS/c.html"),
                                   Line("h1", "10:00:04", "/docs/x1.html"),
                                   Line("h1", "10:00:05", "/docs/y.html?q=1"),
                                   Line("h1", "10:00:06", "/index.html"),
                               });
        CopyText(req_.findPath, c.find);
        req_.subdirs = c.subdirs;
        req_.findPattern = static_cast<uint8_t>(c.pattern);
        req_.findCaseSensitive = static_cast<uint8_t>(c.caseSensitive);
        req_.showQuery = c.showQuery;
        std::string out = Run();
        EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), c.hits) << c.label;
        EXPECT_EQ(HeaderCell(out, "URL Analyzed:"), c.shown) << c.label;
    }
}

TEST_F(Driver, FilteredFileTypeStillListsItsBadUrl) {
    WriteLog("access_log", {
                               Line("h1", "10:00:00", "/a.html"),
                               Line("h1", "10:00:01", "/missing.gif", 404, 0),
                               Line("h1", "10:00:02", "/pic.gif"),
                           });
    CopyText(req_.filterFileTypes, ".gif");
    req_.requests = ReportSwitch{1, 10, 0, 0};
    req_.badUrls = ReportSwitch{1, 10, 0, 0};
    std::string out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "1");
    EXPECT_EQ(HeaderCell(out, "Omit Requests for Files with Extensions:"), ".gif");
    // The bad URL's share is taken from the one counted request hit.
    EXPECT_NE(out.find("<tr><td align=center>1</td><td align=center>100.00%</td><td><a "
                       "href=\"http://www.site.example/missing.gif\" target=\"_blank\">"
                       "/missing.gif</a></td></tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find(">/pic.gif<"), std::string::npos);
}

// A hit a day or more past the range's end leaves its file (the 24 hours
// of reading on are over); the next file is still read.
TEST_F(Driver, HitAfterTheRangeLeavesOnlyItsFile) {
    CopyText(req_.dateEnd, "03062001");
    WriteLog("access_log.1", {
                                 Line("h1", "10:00:00", "/in1.html"),
                                 Line("h1", "10:00:00", "/after.html", 200, 100, "-",
                                      "Mozilla/4.7 [en]", "-", "-", 8),
                                 Line("h1", "12:00:00", "/late.html"),
                             });
    WriteLog(
        "access_log.2",
        {
            Line("h1", "00:00:00", "/in2.html", 200, 100, "-", "Mozilla/4.7 [en]", "-", "-", 6),
            Line("h1", "23:59:59", "/edge.html", 200, 100, "-", "Mozilla/4.7 [en]", "-", "-", 6),
        });
    req_.requests = ReportSwitch{1, 0, 0, 0};
    std::string out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "3");
    EXPECT_NE(out.find(">/in1.html<"), std::string::npos);
    EXPECT_NE(out.find(">/in2.html<"), std::string::npos);
    EXPECT_NE(out.find(">/edge.html<"), std::string::npos);
    EXPECT_EQ(out.find("late.html"), std::string::npos);
    EXPECT_EQ(out.find("after.html"), std::string::npos);
}

TEST_F(Driver, RangeBeyondThe32BitTimesTakesInEveryHit) {
    WriteLog("access_log", {Line("h1", "10:00:00", "/a"), Line("h1", "10:00:01", "/b")});
    CopyText(req_.dateStart, "01011900");
    CopyText(req_.dateEnd, "12312040");
    std::string out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "2");
    EXPECT_EQ(HeaderCell(out, "Date Range Analyzed:"), "01/01/1900 - 12/31/2040");
}

// A combined-format line with its own stamp, "dd/Mon/yyyy:hh:mm:ss".
static std::string StampLine(const char* stamp, const char* url = "/") {
    return std::string("h1 - - [") + stamp + " +0000] \"GET " + url + " HTTP/1.0\" 200 10";
}

// The rows of one time chart: each row's label cell and count.
static std::vector<std::pair<std::string, long>> ChartRows(const std::string& out,
                                                           const char* anchor) {
    std::vector<std::pair<std::string, long>> rows;
    size_t at = out.find(std::string("<a name=\"") + anchor + "\">");
    if (at == std::string::npos) return rows;
    size_t end = out.find("</table></center>", at);
    for (at = out.find("<tr><td align=", at); at < end; at = out.find("<tr><td align=", at)) {
        size_t label = out.find('>', at + 8) + 1;
        size_t labelEnd = out.find("</td>", label);
        size_t close = out.find("\n</td></tr>", labelEnd);
        size_t number = out.find_last_of(";>", close) + 1;
        rows.emplace_back(out.substr(label, labelEnd - label),
                          strtol(out.substr(number, close - number).c_str(), nullptr, 10));
        at = close;
    }
    return rows;
}

static long SumOf(const std::vector<std::pair<std::string, long>>& rows) {
    long sum = 0;
    for (const auto& r : rows) sum += r.second;
    return sum;
}

// Over more than a year each calendar day keeps a counter of its own: the
// same day of two years are two rows with their own hits.
TEST_F(Driver, DailyChartOverMoreThanAYearKeepsEveryDayApart) {
    WriteLog("access_log", {
                               StampLine("17/Aug/2009:10:00:00"), StampLine("17/Aug/2009:11:00:00"),
                               StampLine("17/Aug/2009:12:00:00"),
                               StampLine("29/Feb/2008:12:00:00"),  // before the range
                               StampLine("01/Jan/2010:00:00:00"), StampLine("17/Aug/2010:09:00:00"),
                               StampLine("17/Aug/2010:23:59:59"),
                               StampLine("18/Aug/2010:00:00:00"),  // after it
                           });
    CopyText(req_.dateStart, "08172009");
    CopyText(req_.dateEnd, "08172010");
    req_.dailyTotals = 1;
    std::string out = Run();
    auto rows = ChartRows(out, "daily");
    ASSERT_EQ(rows.size(), 366u);
    EXPECT_EQ(rows.front(),
              std::make_pair(std::string("<font size=\"-1\">Mon</font>&nbsp;8/17"), 3L));
    EXPECT_EQ(rows[137], std::make_pair(std::string("<font size=\"-1\">Fri</font>&nbsp;1/1"), 1L));
    EXPECT_EQ(rows.back(),
              std::make_pair(std::string("<font size=\"-1\">Tue</font>&nbsp;8/17"), 2L));
    EXPECT_EQ(SumOf(rows), 6);
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "6");
    // The busiest day's bar is the full width, the others scale to it.
    EXPECT_NE(out.find("&nbsp;8/17</td>\n<td align=center>50%</td>\n"
                       "<td><img src=\"/tallywhirl/red2x5.gif\" height=\"5\" width=\"300\">"),
              std::string::npos);
    EXPECT_NE(out.find("&nbsp;8/17</td>\n<td align=center>33%</td>\n"
                       "<td><img src=\"/tallywhirl/red2x5.gif\" height=\"5\" width=\"200\">"),
              std::string::npos);
}

// With the GMT correction each UTC stamp gets the zone's offset at its own
// instant: summer time in New York, and London's winter at +0 although the
// zone kept +1 h all through 1970.
TEST_F(Driver, GmtCorrectedChartsFollowTheOffsetOfEachDay) {
    const struct {
        const char* zone;
        const char* start;
        const char* end;
        const char* stamps[2];
        const char* hour;  // label of the hour row that holds both hits
        const char* days[2];
    } cases[] = {
        {"America/New_York",
         "07102000",
         "07112000",
         {"10/Jul/2000:12:00:00", "11/Jul/2000:03:30:00"},
         nullptr,
         {"<font size=\"-1\">Mon</font>&nbsp;7/10", "<font size=\"-1\">Tue</font>&nbsp;7/11"}},
        {"America/New_York",
         "01102001",
         "01112001",
         {"10/Jan/2001:12:00:00", "11/Jan/2001:12:59:59"},
         "7&nbsp;am",
         {"<font size=\"-1\">Wed</font>&nbsp;1/10", "<font size=\"-1\">Thu</font>&nbsp;1/11"}},
        {"Europe/London",
         "01102001",
         "01112001",
         {"10/Jan/2001:12:00:00", "11/Jan/2001:12:59:59"},
         "12&nbsp;pm",
         {"<font size=\"-1\">Wed</font>&nbsp;1/10", "<font size=\"-1\">Thu</font>&nbsp;1/11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone + std::string(" ") + c.start);
        Fresh();
        setenv("TZ", c.zone, 1);
        tzset();
        SetFixGmt(&req_.logSource, "1", kLevelForm);
        WriteLog("access_log", {StampLine(c.stamps[0]), StampLine(c.stamps[1])});
        CopyText(req_.dateStart, c.start);
        CopyText(req_.dateEnd, c.end);
        req_.dailyTotals = 1;
        req_.hitsPerHour = 1;
        std::string out = Run();
        auto hours = ChartRows(out, "hourly");
        ASSERT_EQ(hours.size(), 24u);
        std::string busy;
        for (const auto& h : hours)
            if (h.second != 0) busy += h.first + "=" + std::to_string(h.second) + " ";
        if (c.hour != nullptr)
            EXPECT_EQ(busy, std::string(c.hour) + "=2 ");
        else  // 12:00Z is 8 am under summer time; 03:30Z the evening before
            EXPECT_EQ(busy, "8&nbsp;am=1 11&nbsp;pm=1 ");
        auto days = ChartRows(out, "daily");
        ASSERT_EQ(days.size(), 2u);
        EXPECT_EQ(days[0].first, c.days[0]);
        EXPECT_EQ(days[1].first, c.days[1]);
        if (c.hour != nullptr) {
            EXPECT_EQ(days[0].second, 1);
            EXPECT_EQ(days[1].second, 1);
        } else {
            EXPECT_EQ(days[0].second, 2);  // both hits fall on July 10, local time
            EXPECT_EQ(days[1].second, 0);
        }
    }
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST_F(Driver, SearchPhrasesNeedAQueryAfterThreeSlashesButNoFileType) {
    ParseSearchEngineDefinition("Finder;url=http://find.example/;domain=find.example;vars=q");
    WriteLog("access_log",
             {
                 Line("h1", "10:00:00", "/a.html", 200, 1, "http://find.example/go?q=three"),
                 Line("h1", "10:00:01", "/a.html", 200, 1, "http://find.example?q=two"),
                 Line("h1", "10:00:02", "/a.html", 200, 1, "find.example/?q=one"),
                 Line("h1", "10:00:03", "/b.gif", 200, 1, "http://find.example/go?q=picture"),
             });
    CopyText(req_.filterFileTypes, ".gif");
    req_.search = ReportSwitch{1, 10, 0, 0};
    req_.referrers = ReportSwitch{1, 10, 0, 0};
    std::string out = Run();
    EXPECT_NE(out.find("<td>three</td>"), std::string::npos);
    EXPECT_NE(out.find("<td>picture</td>"), std::string::npos);
    EXPECT_EQ(out.find("<td>two</td>"), std::string::npos);
    EXPECT_EQ(out.find("<td>one</td>"), std::string::npos);
    // The filtered file type keeps its referrer out of the referrer table.
    EXPECT_NE(out.find("<b>3</b> distinct referrers were found."), std::string::npos);
    EXPECT_EQ(out.find(">http://find.example/go?q=picture<"), std::string::npos);
    // The engine's list was made before the driver emptied the registry, so
    // the driver's release of the registry does not reach its record; the
    // engine still holds it, and ListReset releases it.
    ASSERT_NE(SearchFirstEngine(), nullptr);
    EXPECT_NE(SearchFirstEngine()->phrasesInfo, nullptr);
    SearchReset();
    SearchPhrasesReset();
    ListReset();
}

TEST_F(Driver, BadReferrersAloneHaveNoBaseForTheirShares) {
    WriteLog("access_log",
             {
                 Line("h1", "10:00:00", "/gone.html", 404, 0, "http://old.example/links"),
                 Line("h1", "10:00:01", "/gone.html", 404, 0, "http://old.example/links"),
             });
    req_.badReferrers = ReportSwitch{1, 10, 0, 0};
    std::string out = Run();
    EXPECT_NE(out.find("<tr><td align=center>2</td><td align=center>0.00%</td><td><a "
                       "href=\"http://old.example/links\" target=\"_blank\">"
                       "http://old.example/links</a></td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("This report lists pages with invalid links to your site. Click on each "
                       "link to visit the page to look for the invalid link."),
              std::string::npos);
}

TEST_F(Driver, KeepAliveSpaceAfterEvery1001Hits) {
    for (int hits : {1000, 1001}) {
        Fresh();
        std::vector<std::string> lines;
        for (int i = 0; i < hits; i++) lines.push_back(Line("h1", "10:00:00", "/a.html"));
        WriteLog("access_log", lines);
        req_.flushToServer = 1;
        std::string out = Run();
        EXPECT_EQ(out.compare(0, 10, hits == 1000 ? "\n\n<center>" : " \n\n<center"), 0) << hits;
    }
}

TEST_F(Driver, RealmAndUserFilterIgnoringCase) {
    WriteLog("access_log", {
                               Line("h1", "10:00:00", "/a", 200, 1, "-", "x", "staff", "joe"),
                               Line("h1", "10:00:01", "/b", 200, 1, "-", "x", "staff", "ann"),
                               Line("h1", "10:00:02", "/c", 200, 1, "-", "x", "guest", "joe"),
                               Line("h1", "10:00:03", "/d", 200, 1, "-", "x", "-", "-"),
                           });
    CopyText(req_.authRealm, "STAFF");
    std::string out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "2");
    EXPECT_EQ(HeaderCell(out, "For Authenticated Realm:"), "STAFF");

    Fresh();
    WriteLog("access_log", {
                               Line("h1", "10:00:00", "/a", 200, 1, "-", "x", "staff", "joe"),
                               Line("h1", "10:00:01", "/b", 200, 1, "-", "x", "staff", "ann"),
                               Line("h1", "10:00:02", "/c", 200, 1, "-", "x", "guest", "Joe"),
                           });
    CopyText(req_.authRealm, "staff");
    CopyText(req_.authUser, "joe");
    out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "1");
    EXPECT_EQ(HeaderCell(out, "For Authenticated User:"), "joe");
}

TEST_F(Driver, DomainFilterAndReferrerFilter) {
    WriteLog("access_log",
             {
                 Line("a.blocked.example", "10:00:00", "/a", 200, 1, "http://friend.example/p"),
                 Line("www.ok.example", "10:00:01", "/b", 200, 1, "http://x.blocked.example/p"),
                 Line("www.ok.example", "10:00:02", "/c", 200, 1, "http://friend.example/q"),
             });
    CopyText(req_.filterDomains, "blocked.example");
    req_.referrers = ReportSwitch{1, 0, 0, 0};
    std::string out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "2");
    EXPECT_NE(out.find(">http://x.blocked.example/p<"), std::string::npos);
    EXPECT_EQ(out.find(">http://friend.example/p<"), std::string::npos);

    Fresh();
    WriteLog("access_log",
             {
                 Line("a.blocked.example", "10:00:00", "/a", 200, 1, "http://friend.example/p"),
                 Line("www.ok.example", "10:00:01", "/b", 200, 1, "http://x.blocked.example/p"),
                 Line("www.ok.example", "10:00:02", "/c", 200, 1, "http://friend.example/q"),
             });
    CopyText(req_.filterDomains, "blocked.example");
    req_.filterReferrers = 1;
    req_.referrers = ReportSwitch{1, 0, 0, 0};
    out = Run();
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "2");
    EXPECT_EQ(out.find("blocked.example/p"), std::string::npos);
    EXPECT_NE(out.find(">http://friend.example/q<"), std::string::npos);
    EXPECT_NE(out.find("<b>1</b> distinct referrers were found."), std::string::npos);
}

TEST_F(Driver, DomainsAndDomainTypesReduceTheHost) {
    WriteLog("access_log", {
                               Line("www.cs.uni.example", "10:00:00", "/a"),
                               Line("10.1.2.3", "10:00:01", "/b"),
                               Line("10.1.2.4", "10:00:02", "/c"),
                           });
    req_.domains = ReportSwitch{1, 0, 0, 0};
    req_.domainTypes = ReportSwitch{1, 0, 0, 0};
    std::string out = Run();
    EXPECT_NE(out.find("<tr><td align=center>2</td><td align=center>66.67%</td>"
                       "<td>10.1.2</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=center>1</td><td align=center>33.33%</td>"
                       "<td>cs.uni.example</td></tr>\n"),
              std::string::npos);
    // The printed domain type may be rewritten by the networks look-up (to
    // upper case at least), so its rows are compared without regard to case.
    std::string folded = out;
    for (char& c : folded) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(folded.find("<tr><td align=center>2</td><td align=center>66.67%</td>"
                          "<td>unknown</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(folded.find("<tr><td align=center>1</td><td align=center>33.33%</td>"
                          "<td>example</td></tr>\n"),
              std::string::npos);
}

// The type of a domain is one label whatever the case it was logged in: the
// networks look-up prints "com" and "COM" alike, so two rows of one type with
// the count split between them would be plainly wrong.
TEST_F(Driver, DomainTypesIgnoreTheCaseOfTheHost) {
    WriteLog("access_log", {
                               Line("www.Shop.COM", "10:00:00", "/a"),
                               Line("pc.shop.com", "10:00:01", "/b"),
                               Line("host.uni.de", "10:00:02", "/c"),
                           });
    req_.domainTypes = ReportSwitch{1, 0, 0, 0};
    std::string out = Run();
    std::string folded = out;
    for (char& c : folded) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(folded.find("<b>2</b> distinct origins were found."), std::string::npos) << out;
    EXPECT_NE(folded.find("<tr><td align=center>2</td><td align=center>66.67%</td><td>com"),
              std::string::npos)
        << out;
}

TEST_F(Driver, BrowserBrandsAndTimeCounters) {
    WriteLog("access_log", {
                               Line("h1", "00:10:00", "/a", 200, 1, "-", "Mozilla/4.7 [en] (X11)"),
                               Line("h1", "13:10:00", "/b", 200, 1, "-",
                                    "Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)"),
                               Line("h1", "13:20:00", "/c", 200, 1, "-", "Lynx/2.8"),
                           });
    req_.browsers = ReportSwitch{1, 0, 0, 0};
    req_.hitsPerHour = 1;
    req_.hitsPerDayOfWeek = 1;
    req_.dailyTotals = 1;
    std::string out = Run();
    EXPECT_NE(out.find("<b>1</b> of the requests (<b>33%</b>) were from versions of Netscape "
                       "Navigator-brand browsers."),
              std::string::npos);
    EXPECT_NE(out.find("<b>1</b> of the requests (<b>33%</b>) were from versions of Microsoft "
                       "Internet Explorer."),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>1&nbsp;pm</td>\n<td align=center>67%</td>\n"
                       "<td><img src=\"/tallywhirl/red2x5.gif\" height=\"5\" width=\"300\">"
                       "&nbsp;2\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>Monday</td>\n<td align=center>100%</td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=\"right\"><font size=\"-1\">Mon</font>&nbsp;3/5</td>\n"
                       "<td align=center>100%</td>\n"),
              std::string::npos);
    // Every section is followed by the navigation bar of the four sections.
    EXPECT_EQ(CountOf(out, "<a href=\"#browsers\">Browsers</a>\n \x95 "), 5u);
}

// The brands are worked out once per agent and remembered by the agent's
// row; each hit still counts, and what a run remembered is gone after the
// reset, when a new run's rows may take the same memory with other agents.
TEST_F(Driver, BrowserBrandsOfRepeatedAndLaterAgents) {
    auto brands = [](const std::string& out, int msie, int nav, int hits) {
        auto row = [hits](int n, const char* brand) {
            return "<b>" + std::to_string(n) + "</b> of the requests (<b>" +
                   std::to_string(n * 100 / hits) + "%</b>) were from versions of " + brand + ".";
        };
        EXPECT_NE(out.find(row(nav, "Netscape Navigator-brand browsers")), std::string::npos)
            << "Navigator " << nav;
        EXPECT_NE(out.find(row(msie, "Microsoft Internet Explorer")), std::string::npos)
            << "MSIE " << msie;
    };
    const char* msie = "Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)";
    const char* nav = "Mozilla/4.7 [en] (X11)";
    req_.browsers = ReportSwitch{1, 0, 0, 0};
    WriteLog("access_log", {Line("h1", "00:10:00", "/a", 200, 1, "-", msie),
                            Line("h1", "00:11:00", "/a", 200, 1, "-", nav),
                            Line("h1", "00:12:00", "/a", 200, 1, "-", msie),
                            Line("h1", "00:13:00", "/a", 200, 1, "-", "Lynx/2.8"),
                            Line("h1", "00:14:00", "/a", 200, 1, "-", nav),
                            Line("h1", "00:15:00", "/a", 200, 1, "-", msie)});
    brands(Run(), 3, 2, 6);

    // On one thread, whose memory of the brands outlives the run.
    for (const char* agent : {msie, "Lynx/2.8", nav}) {
        SCOPED_TRACE(agent);
        Fresh();
        req_.threads = 1;
        req_.browsers = ReportSwitch{1, 0, 0, 0};
        WriteLog("access_log", {Line("h1", "00:10:00", "/a", 200, 1, "-", agent)});
        brands(Run(), agent == msie, agent == nav, 1);
    }
}

TEST_F(Driver, RangeWithoutLogsWritesTheHeaderAndTheFootOnly) {
    WriteLog("access_log", {Line("h1", "10:00:00", "/a")});
    CopyText(req_.dateStart, "01011999");
    CopyText(req_.dateEnd, "01311999");
    req_.requests = ReportSwitch{1, 0, 0, 0};
    req_.hitsPerHour = 1;
    std::string out = Run();
    EXPECT_NE(out.find("<tr>\n<td colspan=2><hr><font color=red><b>No log files found containing "
                       "date range specified. Please go back to the Report Request Form and try "
                       "a different date range.</b></font>\n</td>\n</tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("HTTP Requests:"), std::string::npos);
    EXPECT_EQ(out.find("<a name="), std::string::npos);
    EXPECT_EQ(out.find("<a href=\"#urls\">"), std::string::npos);
    EXPECT_NE(out.find("</html>\n"), std::string::npos);
}

TEST_F(Driver, NoLogFileAtAllEndsWithErrorEleven) {
    req_.requests = ReportSwitch{1, 0, 0, 0};
    // The error page goes to stderr here so that the death test can read it.
    EXPECT_EXIT(
        {
            SetOutStream(stderr);
            CgiEnvironment env;
            memset(&env, 0, sizeof env);
            AnalyzeLogs(&req_, &env);
        },
        ::testing::ExitedWithCode(0), "Error #11: No log files found");
}

TEST_F(Driver, MemoryCapWarnsAndDebugShowsTheCounters) {
    std::vector<std::string> lines;
    for (int i = 0; i < 2300; i++) {
        char url[32];
        snprintf(url, sizeof url, "/page%04d.html", i);
        lines.push_back(Line("h1", "10:00:00", url));
    }
    for (int i = 0; i < 5; i++) lines.push_back(Line("h1", "11:00:00", "/popular.html"));
    WriteLog("access_log", lines);
    req_.requests = ReportSwitch{1, 10, 0, 0};
    req_.domains = ReportSwitch{1, 10, 0, 0};
    req_.smartMemoryMaxMemoryToAllocate = 500;
    req_.smartMemoryReclaimSize = 100;
    req_.debug = 1;
    std::string out = Run();
    EXPECT_NE(out.find("<tr><td colspan=2><hr></td></tr><tr>\n<td width=\"50%\" valign=\"top\">"
                       "<font color=red><b>Warning:</b></font> Processing this report required "
                       "more memory than was available. The results for the following reports "
                       "may not be accurate after the top few results.</td>\n"
                       "<td width=\"50%\">Top URLs<br>\n</td>\n</tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("Domains<br>"), std::string::npos);
    EXPECT_NE(out.find("<tr><td>Smart Memory: maximum memory to allocate</td><td>500K<td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td>Smart Memory: size of memory to reclaim</td><td>100K<td></tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("<tr><td>Total Bytes Freed</td><td>0</td></tr>"), std::string::npos);
    EXPECT_NE(out.find("<tr><td>Memory used to Log bytes read ratio:</td><td>"), std::string::npos);
    // The top row survives the reclaims.
    EXPECT_NE(out.find("<tr><td align=center>5</td>"), std::string::npos);
    EXPECT_EQ(HeaderCell(out, "HTTP Requests:"), "2,305");
}

// Large lists are sorted ahead on threads when the run may use them,
// whether or not it read on threads: with a memory cap (a one-thread
// reading, lists in text order) as without, the tables are those of a run
// on one thread, ties in count included.
TEST_F(Driver, TablesSortedAheadAreThoseOfOneThread) {
    std::vector<std::string> lines;
    for (int i = 0; i < 70000; i++) {
        char url[32];
        snprintf(url, sizeof url, "/page%05d.html", i % 69000);
        lines.push_back(Line("h1", "10:00:00", url));
    }
    auto rows = [](const std::string& out) {
        std::string kept;
        for (size_t at = out.find("<tr><td align=center>"); at != std::string::npos;
             at = out.find("<tr><td align=center>", at + 1))
            kept += out.substr(at, out.find('\n', at) - at) + "\n";
        return kept;
    };
    for (int32_t cap : {0, 100000}) {
        std::string pages[2];
        for (int threads : {1, 4}) {
            Fresh();
            WriteLog("access_log", lines);
            req_.requests = ReportSwitch{1, 10, 0, 0};
            req_.smartMemoryMaxMemoryToAllocate = cap;
            req_.threads = threads;
            pages[threads == 1 ? 0 : 1] = rows(Run());
        }
        ASSERT_NE(pages[0].find("/page00999.html"), std::string::npos) << cap;
        EXPECT_EQ(pages[1], pages[0]) << "cap " << cap;
    }
}

// Logs renumbered or removed between the listing and the reading, beyond
// the ones the listing holds open (a descriptor limit of 40 lets it hold
// ten): a renumbered log is read where it went, on one thread or on
// several, and a removed one is named in the header's count.
TEST_F(Driver, LogsChangedBetweenListingAndReadingLoseNoHit) {
    struct Change {
        std::string dir;
        bool renumber;  // else the last ten are removed
    };
    auto change = [](void* data) {
        const Change* c = static_cast<const Change*>(data);
        char from[64];
        char to[64];
        for (int n = 29; n >= 0; n--) {
            std::string path = c->dir + "/access_log.";
            snprintf(from, sizeof from, "%02d", n);
            snprintf(to, sizeof to, "%02d", n + 1);
            int done = 0;
            if (c->renumber) {
                done = rename((path + from).c_str(), (path + to).c_str());
            } else if (n >= 20) {
                done = unlink((path + from).c_str());
            }
            EXPECT_EQ(done, 0) << from;
        }
    };
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (bool renumber : {true, false}) {
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::string(renumber ? "renumbered" : "removed") + " threads " +
                         std::to_string(threads));
            Fresh();
            for (int n = 0; n < 30; n++) {
                char name[32];
                snprintf(name, sizeof name, "access_log.%02d", n);
                std::vector<std::string> lines;
                for (int i = 0; i < 3; i++) {
                    char url[32];
                    snprintf(url, sizeof url, "/log%02d/%d.html", n, i);
                    lines.push_back(Line("h1", "10:00:00", url));
                }
                WriteLog(name, lines);
            }
            req_.threads = threads;
            FormatText(req_.errorLog, "%s/error.log", dir_.c_str());
            Change c = {dir_, renumber};
            SetAfterListingHookForTests(change, &c);
            struct rlimit low = saved;
            low.rlim_cur = 40;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
            std::string page = Run();
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
            SetAfterListingHookForTests(nullptr, nullptr);
            EXPECT_EQ(HeaderCell(page, "HTTP Requests:"), renumber ? "90" : "60");
            EXPECT_EQ(page.find("could not be read") == std::string::npos, renumber);
            EXPECT_EQ(page.find(">10 logs could not be read.") != std::string::npos, !renumber);
            // Each removed log is named with its reason in the error log.
            FILE* log = fopen((dir_ + "/error.log").c_str(), "r");
            int named = 0;
            char text[1024];
            while (log != nullptr && fgets(text, sizeof text, log) != nullptr) {
                const std::string entry = text;
                for (int n = 20; n < 30; n++) {
                    const std::string want = "cannot read " + dir_ + "/access_log." +
                                             std::to_string(n) + ": No such file or directory\n";
                    if (entry.size() >= want.size() &&
                        entry.compare(entry.size() - want.size(), want.size(), want) == 0)
                        named++;
                }
            }
            if (log != nullptr) fclose(log);
            EXPECT_EQ(named, renumber ? 0 : 10);
        }
    }
}

// A log of a few pieces read by many more threads: the threads without a
// stretch of their own split the others', down to single pieces, in a
// different way on every run. The page is the one-thread page each time:
// the first of the spellings that differ in case, the hit after the range
// in the middle of the file (the lines after it count nothing, though some
// fall inside the range again) and the bytes read up to it.
TEST_F(Driver, ThreadsSplittingAFewPiecesGiveTheOneThreadPage) {
    std::vector<std::string> lines;
    char url[64];
    for (int i = 0; i < 600; i++) {
        snprintf(url, sizeof url, i % 3 == 0 ? "/Docs/Page%03d.html" : "/docs/page%03d.html",
                 i % 200);
        char at[16];
        snprintf(at, sizeof at, "10:%02d:%02d", i / 60, i % 60);
        lines.push_back(Line("h1", at, url, 200, 100, "http://www.google.com/search?q=tw"));
        if (i == 450)
            lines.push_back(Line("h1", "10:00:00", "/late.html", 200, 100, "-",
                                 "Mozilla/4.7 [en] (X11; I; Linux)", "-", "-", 7));
    }
    std::string one;
    for (int run = 0; run < 12; run++) {
        Fresh();
        WriteLog("access_log", lines);
        req_.requests = ReportSwitch{1, 0, 0, 0};
        req_.referrers = ReportSwitch{1, 0, 0, 0};
        req_.search = ReportSwitch{1, 0, 0, 0};
        req_.threads = run == 0 ? 1 : 16;
        std::string page = WithoutTimeLine(Run());
        if (run == 0) {
            one = page;
            ASSERT_NE(one.find("/Docs/Page000.html"), std::string::npos);
            ASSERT_EQ(one.find("/late.html"), std::string::npos);
            ASSERT_EQ(HeaderCell(one, "HTTP Requests:"), "451");
            continue;
        }
        ASSERT_EQ(page, one) << "run " << run;
    }
}

// Lines longer than a piece leave the pieces they cover without a line of
// their own, and the last line, longer than a piece too and without a line
// feed, leaves the pieces after the last line feed empty: each line is read
// once all the same, by whichever thread reads the piece it starts in.
TEST_F(Driver, LinesLongerThanAPieceGiveTheOneThreadPage) {
    std::vector<std::string> lines;
    char url[64];
    const std::string agent(10000, 'x');
    for (int i = 0; i < 400; i++) {
        snprintf(url, sizeof url, i % 40 == 0 ? "/long%03d.html" : "/page%03d.html", i % 150);
        if (i % 40 != 0) {
            lines.push_back(Line("h1", "10:00:00", url));
            continue;
        }
        lines.push_back(std::string("h1 - - [05/Mar/2001:10:00:00 +0000] \"GET ") + url +
                        " HTTP/1.0\" 200 100 \"-\" \"" + agent + "\"");
    }
    std::string one;
    for (int run = 0; run < 6; run++) {
        Fresh();
        WriteLog("access_log", lines);
        FILE* log = fopen(files_.back().c_str(), "a");
        ASSERT_NE(log, nullptr);
        fprintf(log,
                "h1 - - [05/Mar/2001:10:00:00 +0000] \"GET /last.html HTTP/1.0\" 200 100 "
                "\"-\" \"%s%s\"",
                agent.c_str(), agent.c_str());
        fclose(log);
        req_.requests = ReportSwitch{1, 0, 0, 0};
        req_.threads = run == 0 ? 1 : 16;
        std::string page = WithoutTimeLine(Run());
        if (run == 0) {
            one = page;
            ASSERT_NE(one.find("/long120.html"), std::string::npos);
            ASSERT_NE(one.find("/last.html"), std::string::npos);
            ASSERT_EQ(HeaderCell(one, "HTTP Requests:"), "401");
            continue;
        }
        ASSERT_EQ(page, one) << "run " << run;
    }
}

// A header line in the middle of a file cut into pieces may change the
// dialect from there on: the file is read again whole, and the page is the
// one-thread page, the line after the header counted in its own dialect.
TEST_F(Driver, HeaderLineInASplitFileGivesTheOneThreadPage) {
    std::vector<std::string> lines;
    char url[64];
    for (int i = 0; i < 1200; i++) {
        snprintf(url, sizeof url, "/page%03d.html", i % 300);
        lines.push_back(Line("h1", "10:00:00", url));
        if (i == 600) {
            lines.push_back("#Fields: date time c-ip cs-uri-stem sc-status");
            lines.push_back("2001-03-05 10:00:00 1.2.3.4 /w3c.html 200");
        }
    }
    std::string pages[2];
    for (int threads : {1, 4}) {
        Fresh();
        WriteLog("access_log", lines);
        req_.requests = ReportSwitch{1, 0, 0, 0};
        req_.threads = threads;
        pages[threads == 1 ? 0 : 1] = WithoutTimeLine(Run());
    }
    ASSERT_NE(pages[0].find("/w3c.html"), std::string::npos);
    EXPECT_EQ(pages[1], pages[0]);
}

TEST_F(Driver, WithoutReclaimTheMaximumIsTheCurrentCount) {
    WriteLog("access_log", {Line("h1", "10:00:00", "/a"), Line("h1", "10:00:01", "/b")});
    req_.requests = ReportSwitch{1, 10, 0, 0};
    req_.debug = 1;
    std::string out = Run();
    EXPECT_NE(out.find("<tr><td>Current Bytes Allocated</td><td>512</td></tr>\n"
                       "<tr><td>Total Bytes Allocated</td><td>512</td></tr>\n"
                       "<tr><td>Maximum Bytes Allocated</td><td>512</td></tr>\n"
                       "<tr><td>Total Bytes Freed</td><td>0</td></tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("maximum memory to allocate"), std::string::npos);
    EXPECT_EQ(out.find("Warning"), std::string::npos);
}

TEST(AnalysisThreadCountTest, SettingOrOnlineProcessorsWithinBounds) {
    ReportRequest req;
    memset(&req, 0, sizeof req);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    int expectedDefault = online < 1             ? 1
                          : online > kMaxThreads ? kMaxThreads
                                                 : static_cast<int>(online);
    const struct {
        int setting;
        int threads;
    } cases[] = {{1, 1},
                 {3, 3},
                 {kMaxThreads, kMaxThreads},
                 {kMaxThreads + 1, kMaxThreads},
                 {0, expectedDefault},
                 {-2, expectedDefault}};
    for (const auto& c : cases) {
        req.threads = c.setting;
        EXPECT_EQ(c.threads, AnalysisThreadCount(&req)) << c.setting;
    }
}

}  // namespace
}  // namespace tw
