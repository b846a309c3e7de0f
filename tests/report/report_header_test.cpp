// The report's frame: the size suffix, the summary sentences, the navigation
// bar and the header table, captured from the output stream.
#include "report/report_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/capture.h"
#include "../support/page_fixture.h"
#include "classify/browser.h"
#include "classify/filter.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "logsource/log_source.h"

namespace tw {
namespace {

class Report : public ReportPageTest {};

TEST_F(Report, PrintMbGbSuffixByThresholds) {
    struct Case {
        const char* label;
        uint32_t billions;
        uint32_t units;
        const char* want;
    } cases[] = {
        {"below half a megabyte", 0, 524287, ""},
        {"half a megabyte", 0, 524288, " (0.5 MB)"},
        {"a billion bytes", 1, 0, " (953.7 MB)"},
        {"just below a gigabyte", 0, 1073741823, " (1024.0 MB)"},
        {"a gigabyte", 1, 73741824, " (1.0 GB)"},
        {"big", 5, 0, " (4.7 GB)"},
    };
    for (const Case& c : cases) {
        Capture cap;
        PrintMbGbSuffix(c.billions, c.units);
        EXPECT_EQ(cap.Text(), c.want) << c.label;
    }
}

static const char kSummaryHead[] =
    "<tr>\n<td bgcolor=\"#FFDD00\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
    "<td colspan=2 bgcolor=\"#FFDD00\">";
static const char kSummaryTail[] = "</td>\n</tr>\n";

TEST_F(Report, SummarySentences) {
    struct Case {
        const char* label;
        int32_t distinct, top, percent, greater;
        const char* noun;
        const char* body;
    } cases[] = {
        {"top 10 of 25", 25, 10, 0, 0, "URLs",
         "This report shows the top 10 URLs requested.<br>\n<b>25</b> distinct URLs were found."},
        {"top 10 of 4 shows all", 4, 10, 0, 0, "URLs",
         "<b>4</b> distinct URLs were found.  All are shown in the report."},
        {"top equal to the count shows all", 10, 10, 0, 0, "URLs",
         "<b>10</b> distinct URLs were found.  All are shown in the report."},
        {"top 0 with greater 5", 30, 0, 0, 5, "URLs",
         "This report shows all URLs with at least 5 requests.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"top 0 greater 1 shows all", 30, 0, 0, 1, "URLs",
         "<b>30</b> distinct URLs were found.  All are shown in the report."},
        {"top 25 percent", 30, 25, 1, 0, "URLs",
         "This report shows the top 25% of URLs requested.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"percent of a short list is not all", 4, 25, 1, 0, "URLs",
         "This report shows the top 25% of URLs requested.<br>\n"
         "<b>4</b> distinct URLs were found."},
        {"100 percent shows all", 30, 100, 1, 0, "URLs",
         "<b>30</b> distinct URLs were found.  All are shown in the report."},
        {"count only", 30, -1, 0, -1, "URLs", "<b>30</b> distinct URLs were found."},
        {"top with greater", 30, 10, 0, 3, "URLs",
         "This report shows the top 10 URLs with at least 3 requests.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"bad URLs carry two spaces", 12, 10, 0, 0, " bad URLs",
         "This report shows the top 10  bad URLs requested.<br>\n"
         "<b>12</b> distinct  bad URLs were found."},
    };
    for (const Case& c : cases) {
        Capture cap;
        ReportSummary(c.distinct, c.top, c.percent, c.greater, "#FFDD00", c.noun);
        EXPECT_EQ(cap.Text(), std::string(kSummaryHead) + c.body + kSummaryTail) << c.label;
    }
}

TEST_F(Report, SummaryOfAnEmptyListWritesNothing) {
    Capture cap;
    ReportSummary(0, 10, 0, 0, "#FFDD00", "URLs");
    EXPECT_EQ(cap.Text(), "");
}

TEST_F(Report, SummaryOfPhrasesSpansOneColumn) {
    Capture cap;
    ReportSummary(3, 10, 0, 0, "#40C080", "phrases");
    EXPECT_EQ(cap.Text(),
              "<tr>\n<td bgcolor=\"#40C080\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
              "<td colspan=1 bgcolor=\"#40C080\"><b>3</b> distinct phrases were found.  All are "
              "shown in the report.</td>\n</tr>\n");
}

TEST_F(Report, BrowserSummaryAddsTheBrandShares) {
    struct Case {
        const char* label;
        int32_t hits, nav, msie;
        const char* navText;
        const char* msieText;
    } cases[] = {
        {"two thirds and a third", 3, 2, 1, "<b>2</b> of the requests (<b>67%</b>)",
         "<b>1</b> of the requests (<b>33%</b>)"},
        {"below one percent is 0", 1000, 9, 991, "<b>9</b> of the requests (<b>0%</b>)",
         "<b>991</b> of the requests (<b>99%</b>)"},
        {"no browser hits", 0, 0, 0, "<b>0</b> of the requests (<b>0%</b>)",
         "<b>0</b> of the requests (<b>0%</b>)"},
    };
    for (const Case& c : cases) {
        RequestFiltersReset();
        BrowserBrandsReset();
        for (int i = 0; i < c.nav; i++) CountBrowserBrands("Mozilla/4.7 [en] (X11; I; Linux)");
        for (int i = 0; i < c.msie; i++)
            CountBrowserBrands("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)");
        SetBrowserHits(c.hits);
        Capture cap;
        ReportSummary(2, 10, 0, 0, "#00A0A0", "browsers");
        std::string want =
            "<tr>\n<td bgcolor=\"#00A0A0\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
            "<td colspan=2 bgcolor=\"#00A0A0\"><b>2</b> distinct browsers were found.  All are "
            "shown in the report.<br>\n" +
            std::string(c.navText) +
            " were from versions of Netscape Navigator-brand browsers.<br>\n" + c.msieText +
            " were from versions of Microsoft Internet Explorer.</td>\n</tr>\n";
        EXPECT_EQ(cap.Text(), want) << c.label;
    }
}

TEST_F(Report, JumpBarNeedsTwoSections) {
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(), "") << "nothing on";
    }
    req_.requests.enabled = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(), "") << "one section";
    }
    req_.hitsPerHour = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(),
                  "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
                  "\x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
    req_.search.enabled = 1;
    req_.domainTypes.enabled = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(
            cap.Text(),
            "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
            "\x95 <a href=\"#search\">Search Phrases</a>\n \x95 <a href=\"#networks\">Domain "
            "Types</a>\n \x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
}

TEST_F(Report, HeaderRangeFollowsTheDateOrder) {
    struct Case {
        const char* order;
        const char* range;
    } cases[] = {
        {"MDY", "01/15/1999 - 02/28/2000"}, {"YMD", "1999/01/15 - 2000/02/28"},
        {"DYM", "15/1999/01 - 28/2000/02"}, {"DMY", "15/01/1999 - 28/02/2000"},
        {"MYD", "01/1999/15 - 02/2000/28"}, {"YDM", "1999/15/01 - 2000/28/02"},
    };
    CopyText(req_.dateStart, "01151999");
    CopyText(req_.dateEnd, "02282000");
    for (const Case& c : cases) {
        LogSourceSetDateFormat(c.order, kLevelAccount);
        Capture cap;
        DisplayHeader(&req_, 0, SuperLong{0, 0});
        std::string want = std::string(
                               "<td width=\"50%\"><b>Date Range Analyzed:</b></td>"
                               "<td width=\"50%\">") +
                           c.range + "</td>\n";
        EXPECT_NE(cap.Text().find(want), std::string::npos) << c.order;
    }
}

TEST_F(Report, HeaderEscapesRequestTextsButNotTheExtraHeader) {
    CopyText(req_.title, "Joe's <b>site</b>");
    CopyText(req_.homeUrl, "http://x.example/?a=1&b=2");
    CopyText(req_.findPath, "/<script>");
    CopyText(req_.authRealm, "r&d");
    CopyText(req_.filterDomains, "\"evil\"");
    static char extra[] = "<b>Welcome</b>";
    req_.extraHeader = extra;
    Capture cap;
    DisplayHeader(&req_, 0, SuperLong{0, 0});
    std::string out = cap.Text();
    EXPECT_EQ(out.find("<!-- Begin extra header -->\n<b>Welcome</b>\n<!-- End extra header -->\n"),
              0u);
    EXPECT_NE(out.find("<font color=\"#000000\" size=\"+2\">Joe&#39;s &lt;b&gt;site&lt;/b&gt;"
                       "</font><br>\n"),
              std::string::npos);
    EXPECT_NE(out.find("size=\"+1\">http://x.example/?a=1&amp;b=2</font></td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>URL Analyzed:</b></td><td width=\"50%\">/&lt;script&gt;</td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr>\n<td width=\"50%\"><b>For Authenticated Realm:</b></td>"
                       "<td width=\"50%\">r&amp;d</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>Ignore Requests from Domains:</b></td><td width=\"50%\">"
                       "&quot;evil&quot;</td></tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("For Authenticated User"), std::string::npos);
    EXPECT_EQ(out.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace tw
