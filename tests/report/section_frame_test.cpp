// The parts every section shares: the summary sentences and the navigation
// bar, captured from the output stream.
#include "report/section_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/capture.h"
#include "../support/page_fixture.h"
#include "classify/browser.h"
#include "classify/filter.h"
#include "common/request.h"

namespace tw {
namespace {

class SectionFrame : public ReportPageTest {};

static const char kSummaryHead[] =
    "<tr>\n<td bgcolor=\"#FFDD00\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
    "<td colspan=2 bgcolor=\"#FFDD00\">";
static const char kSummaryTail[] = "</td>\n</tr>\n";

TEST_F(SectionFrame, SummarySentences) {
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

TEST_F(SectionFrame, SummaryOfAnEmptyListWritesNothing) {
    Capture cap;
    ReportSummary(0, 10, 0, 0, "#FFDD00", "URLs");
    EXPECT_EQ(cap.Text(), "");
}

TEST_F(SectionFrame, SummaryOfPhrasesSpansOneColumn) {
    Capture cap;
    ReportSummary(3, 10, 0, 0, "#40C080", "phrases");
    EXPECT_EQ(cap.Text(),
              "<tr>\n<td bgcolor=\"#40C080\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
              "<td colspan=1 bgcolor=\"#40C080\"><b>3</b> distinct phrases were found.  All are "
              "shown in the report.</td>\n</tr>\n");
}

TEST_F(SectionFrame, BrowserSummaryAddsTheBrandShares) {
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

TEST_F(SectionFrame, JumpBarNeedsTwoSections) {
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

}  // namespace
}  // namespace tw
