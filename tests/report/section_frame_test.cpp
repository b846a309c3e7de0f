// The parts every section shares: the summary sentences and the navigation
// bar, captured from the output stream.
#include "report/section_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../support/capture.h"
#include "../support/page_fixture.h"
#include "analysis/counts.h"
#include "analysis/list.h"
#include "analysis/run_analysis.h"
#include "classify/browser.h"
#include "classify/filter.h"
#include "common/request.h"
#include "report/build_model.h"
#include "report/build_tables.h"
#include "report/report_model.h"

namespace tw {
namespace {

// Checks the HTML that frames the sections: the summary row and the navigation bar. Summary fills
// a bare ModelSection with figures and calls ReportSummary, so the sentences are tested without
// any list. JumpBar goes through BuildReportModel, because the bar links the sections that the
// switches in req_ have put into the model. The browser test builds its section from a real list,
// since its extra sentences also draw on brand counters kept outside the state.
class SectionFrame : public ReportPageTest {
   protected:
    // The summary row of a section of id with the given figures.
    std::string Summary(SectionId id, int32_t distinct, int32_t top, int32_t percent,
                        int32_t greater, const char* color, const char* noun) {
        ModelSection section{};
        section.id = id;
        section.distinct = distinct;
        section.top = top;
        section.topIsPercent = percent;
        section.greater = greater;
        Capture cap;
        ReportSummary(&section, color, noun);
        return cap.Text();
    }
    // The navigation bar of the model of a run that counted nothing, with
    // the sections that req_ turns on.
    std::string JumpBar() {
        AnalysisRun run;
        memset(&run, 0, sizeof run);
        // Without a log in range the builder adds no sections, and the bar would be empty whatever
        // the switches say.
        run.logsInRange = 1;
        ReportModel model{};
        BuildReportModel(&req_, &run, &model);
        Capture cap;
        OutputJumpBar(&model);
        return cap.Text();
    }
};

// The part before the sentences, shared by the cases that use this colour and span two columns.
static const char kSummaryHead[] =
    "<tr>\n<td bgcolor=\"#FFDD00\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
    "<td colspan=2 bgcolor=\"#FFDD00\">";
static const char kSummaryTail[] = "</td>\n</tr>\n";

TEST_F(SectionFrame, SummarySentences) {
    // The sentence about all being shown appears when a plain top is at least the distinct count,
    // when the percentage is 100, or when top is 0 and greater asks for no more than 1. A
    // percentage is not compared with the count, so 25 percent of 4 is still described as a
    // selection. With -1 in both top and greater, just the count is given. The leading space in
    // the bad URLs' noun comes through as a double space.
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
        EXPECT_EQ(
            Summary(SectionId::kUrls, c.distinct, c.top, c.percent, c.greater, "#FFDD00", c.noun),
            std::string(kSummaryHead) + c.body + kSummaryTail)
            << c.label;
    }
}

TEST_F(SectionFrame, SummaryOfAnEmptyListWritesNothing) {
    EXPECT_EQ(Summary(SectionId::kUrls, 0, 10, 0, 0, "#FFDD00", "URLs"), "");
}

TEST_F(SectionFrame, SummaryOfPhrasesSpansOneColumn) {
    // The section id decides the span: kSearch gets one column where kUrls gets two.
    EXPECT_EQ(Summary(SectionId::kSearch, 3, 10, 0, 0, "#40C080", "phrases"),
              "<tr>\n<td bgcolor=\"#40C080\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
              "<td colspan=1 bgcolor=\"#40C080\"><b>3</b> distinct phrases were found.  All are "
              "shown in the report.</td>\n</tr>\n");
}

TEST_F(SectionFrame, BrowserSummaryAddsTheBrandShares) {
    // A brand's share is its count over the browser hits. 2 of 3 is 66.7 percent and rounds to 67,
    // but 9 of 1000 is 0.9 and is written as 0, not 1. Without browser hits both shares are 0,
    // with no division by zero.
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
        // The brand counters outlive a case, so they are reset before the next agents are counted.
        RequestFiltersReset();
        BrowserBrandsReset();
        for (int i = 0; i < c.nav; i++) CountBrowserBrands("Mozilla/4.7 [en] (X11; I; Linux)");
        for (int i = 0; i < c.msie; i++)
            CountBrowserBrands("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)");
        // The browser section of a run with two browsers and c.hits browser
        // hits, built as the page's model builds it.
        CountList list = nullptr;
        CountListInfo* info = nullptr;
        InitGlobalList(&list, &info, "Browsers");
        AddItem(&list, info, "a", nullptr, nullptr, 0);
        AddItem(&list, info, "b", nullptr, nullptr, 0);
        AnalysisState state;
        memset(&state, 0, sizeof state);
        state.lists[ListIndex(ListKind::kBrowsers)] = list;
        // The divisor is set by hand and need not match the list, whose two items supply just the
        // count of distinct browsers.
        state.browserHits = c.hits;
        req_.browsers = ReportSwitch{1, 10, 0, 0};
        ReportModel model{};
        BuildListSection(&req_, &state, ListKind::kBrowsers, &model);
        // The head is read from the state again, because sorting during the build may have put
        // another item first. The summary needs the section's figures and not its rows, so the
        // list can go before it is written.
        destroy(state.lists[ListIndex(ListKind::kBrowsers)]);
        Capture cap;
        ReportSummary(&model.sections.at(0), "#00A0A0", "browsers");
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
    { EXPECT_EQ(JumpBar(), "") << "nothing on"; }
    // The switches add up from here on: each step keeps those set before it.
    req_.requests.enabled = 1;
    { EXPECT_EQ(JumpBar(), "") << "one section"; }
    req_.hitsPerHour = 1;
    {
        EXPECT_EQ(JumpBar(),
                  "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
                  "\x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
    req_.search.enabled = 1;
    req_.domainTypes.enabled = 1;
    {
        // Search and domain types were turned on last but stand before the hours, since the bar
        // follows the page's order. The link targets are anchor names, such as networks for the
        // domain types. The first link is followed by two spaces and the later ones by a line
        // break.
        EXPECT_EQ(
            JumpBar(),
            "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
            "\x95 <a href=\"#search\">Search Phrases</a>\n \x95 <a href=\"#networks\">Domain "
            "Types</a>\n \x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
}

}  // namespace
}  // namespace tw
