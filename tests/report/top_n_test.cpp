// The body of the top-N tables, built into the model and written from it:
// row limits, percentages, links and the referrers of bad URLs.
#include "report/top_n.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/capture.h"
#include "analysis/counts.h"
#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "report/build_tables.h"
#include "report/report_header.h"
#include "report/report_model.h"

namespace tw {
namespace {

// Fills one counted list with made-up items, turns it into a section of the report model and
// compares the HTML written from that section with the expected rows. A test adds the items it
// needs and then calls Display, which lends the list to a zeroed analysis state, lets
// BuildListSection build the section and captures what DisplayList prints. The fixture keeps the
// list and the request between calls, so a test can print the list twice, change the home URL, or
// destroy the list and start again with a null head.
static const char kColumnHeader[] =
    "<tr><td align=\"center\" width=\"10%\"><b>Quantity</b></td><td align=\"center\" "
    "width=\"10%\"><b>% of Total</b></td><td><b>Item</b></td></tr>\n";

class ReportTables : public ::testing::Test {
   protected:
    void SetUp() override {
        ListReset();
        SmartMemoryReset();
        ReportReset();
        memset(&req_, 0, sizeof req_);
        CopyText(req_.homeUrl, "http://www.site.example");
        list_ = nullptr;
        info_ = nullptr;
        InitGlobalList(&list_, &info_, "Test");
    }
    void TearDown() override {
        destroy(list_);
        DestroyListRegistry();
        ListReset();
    }
    // Adds text count times.
    void Add(const char* text, int count, const char* sub = nullptr) {
        // Repeating the call adds no second row: AddItem raises the count of an item whose text is
        // already there, so adding /a seven times gives one row with 7.
        for (int i = 0; i < count; i++) AddItem(&list_, info_, text, sub, nullptr, 0);
    }
    // Adds n items counted once each, named /p00 ... in text order.
    void AddMany(int n) {
        for (int i = 0; i < n; i++) {
            char text[16];
            snprintf(text, sizeof text, "/p%02d", i);
            Add(text, 1);
        }
    }
    // The table of the test's list as the section of kind's list shows it
    // ("requests", "referrals", "network" or a plain kind), total the base
    // of the percentages.
    std::string Display(int top, int percent, int greater, const char* kind, int total) {
        ListKind list = ListKind::kBrowsers;
        // A member pointer picks the total that serves as the 100 percent of the chosen list; a
        // kind with none of the three names falls through to browsers.
        int32_t AnalysisState::*base = &AnalysisState::browserHits;
        ReportSwitch* sw = &req_.browsers;
        if (strcmp(kind, "requests") == 0) {
            list = ListKind::kUrls;
            base = &AnalysisState::requestHits;
            sw = &req_.requests;
        } else if (strcmp(kind, "referrals") == 0) {
            list = ListKind::kReferrers;
            base = &AnalysisState::referrerHits;
            sw = &req_.referrers;
        } else if (strcmp(kind, "network") == 0) {
            list = ListKind::kDomainTypes;
            base = &AnalysisState::domainTypeHits;
            sw = &req_.domainTypes;
        }
        *sw = ReportSwitch{1, top, greater, percent};
        AnalysisState state;
        memset(&state, 0, sizeof state);
        state.lists[ListIndex(list)] = list_;
        // The total is given by the test and not summed from the items, so a test can choose round
        // percentages or a total of zero.
        state.*base = total;
        ReportModel model{};
        BuildListSection(&req_, &state, list, &model);
        // The build reaches the list through the state and may change which item is at its head,
        // as rows come out by count. Taking the head back keeps TearDown and later calls on the
        // whole list.
        list_ = state.lists[ListIndex(list)];
        Capture cap;
        DisplayList(&model.sections.at(0));
        return cap.Text();
    }
    ReportRequest req_;
    CountItem* list_;
    CountListInfo* info_;
};

TEST_F(ReportTables, EmptyListSaysNoItemsFoundWithoutColumnHeader) {
    EXPECT_EQ(Display(10, 0, 0, "requests", 0),
              "<tr>\n<td colspan=\"3\"><i><b>No items found</b></i></td>\n</tr>\n");
}

TEST_F(ReportTables, RowLimits) {
    struct Case {
        const char* label;
        int items, top, percent, greater;
        size_t rows;
    } cases[] = {
        {"top 10 of 3", 3, 10, 0, 0, 3},
        {"top 10 of 25", 25, 10, 0, 0, 10},
        {"top 0 shows all", 25, 0, 0, 0, 25},
        {"10 percent of 25 is 2", 25, 10, 1, 0, 2},
        {"10 percent of 5 is none", 5, 10, 1, 0, 0},
        {"100 percent shows all", 5, 100, 1, 0, 5},
        {"negative top shows none", 5, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Display has handed the previous case's items back in list_, so they are freed and the
        // head nulled before the next case is filled.
        destroy(list_);
        list_ = nullptr;
        AddMany(c.items);
        std::string out = Display(c.top, c.percent, c.greater, "browser", c.items);
        // The header must open the output even in the cases with no rows, such as 10 percent of 5,
        // where 0.5 is cut to 0.
        EXPECT_EQ(out.find(kColumnHeader), 0u) << c.label;
        // Data rows write align=center without quotes and the header row writes it with quotes, so
        // the header is not counted as a row.
        EXPECT_EQ(CountOf(out, "<tr><td align=center>"), c.rows) << c.label;
    }
}

TEST_F(ReportTables, GreaterStopsAtTheFirstSmallerCount) {
    Add("/a", 7);
    Add("/b", 5);
    Add("/c", 4);
    Add("/d", 9);
    // The limit is inclusive: 9, 7 and 5 are shown and 4 is dropped. With a total of 25 the shares
    // are 9/25 = 36%, 28% and 20%.
    std::string out = Display(0, 0, 5, "browser", 25);
    EXPECT_EQ(out, std::string(kColumnHeader) +
                       "<tr><td align=center>9</td><td align=center>36.00%</td><td>/d</td></tr>\n"
                       "<tr><td align=center>7</td><td align=center>28.00%</td><td>/a</td></tr>\n"
                       "<tr><td align=center>5</td><td align=center>20.00%</td><td>/b</td></tr>\n");
}

TEST_F(ReportTables, EqualCountsInDescendingTextOrderAndZeroTotal) {
    Add("/a", 1);
    Add("/b", 1);
    // A total of zero must give 0.00% and not a division by zero.
    std::string out = Display(0, 0, 0, "browser", 0);
    EXPECT_EQ(out, std::string(kColumnHeader) +
                       "<tr><td align=center>1</td><td align=center>0.00%</td><td>/b</td></tr>\n"
                       "<tr><td align=center>1</td><td align=center>0.00%</td><td>/a</td></tr>\n");
}

TEST_F(ReportTables, RequestLinksGoUnderTheSiteOrStandAlone) {
    Add("/a.html", 3);
    Add("http://other.example/x", 2);
    Add("ftp://files.example/y", 1);
    std::string out = Display(0, 0, 0, "requests", 6);
    EXPECT_NE(out.find("<tr><td align=center>3</td><td align=center>50.00%</td>"
                       "<td><a href=\"http://www.site.example/a.html\" target=\"_blank\">"
                       "/a.html</a></td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<td><a href=\"http://other.example/x\" target=\"_blank\">"
                       "http://other.example/x</a></td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<td><a href=\"ftp://files.example/y\" target=\"_blank\">"
                       "ftp://files.example/y</a></td></tr>\n"),
              std::string::npos);
}

TEST_F(ReportTables, ItemsAreEscapedAndUnsafeTargetsAreNotLinked) {
    Add("/q?a=1&b=<i>", 2);
    Add("javascript:alert(1)//", 1);
    // Referrer rows link the item as it stands, without the home URL in front, so /q becomes a
    // link to /q.
    std::string out = Display(0, 0, 0, "referrals", 3);
    EXPECT_NE(out.find("<td>javascript:alert(1)//</td></tr>\n"), std::string::npos);
    EXPECT_NE(out.find("<td><a href=\"/q?a=1&amp;b=&lt;i&gt;\" target=\"_blank\">"
                       "/q?a=1&amp;b=&lt;i&gt;</a></td></tr>\n"),
              std::string::npos);
    EXPECT_EQ(out.find("<i>"), std::string::npos);

    // Request rows put the home URL in front of the item, so a home URL with an unsuitable scheme
    // must leave the row as plain text.
    CopyText(req_.homeUrl, "javascript:x");
    destroy(list_);
    list_ = nullptr;
    Add("/page\"onmouseover=\"x", 1);
    out = Display(0, 0, 0, "requests", 1);
    EXPECT_NE(out.find("<td>/page&quot;onmouseover=&quot;x</td></tr>\n"), std::string::npos);
    EXPECT_EQ(out.find("href"), std::string::npos);

    destroy(list_);
    list_ = nullptr;
    Add("Mozilla/4.0 <script>", 1);
    out = Display(0, 0, 0, "browser", 1);
    EXPECT_NE(out.find("<td>Mozilla/4.0 &lt;script&gt;</td></tr>\n"), std::string::npos);
}

// A description longer than any item's own bytes is printed from a copy:
// the item keeps its code, so a second table of the list prints the same.
TEST_F(ReportTables, NetworkRowsResolveWithoutRewritingTheItem) {
    std::string path = ::testing::TempDir() + "top_n_networks.txt";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string longName(99, 'g');
    fprintf(f, "DE %s\nFR France & co\n", longName.c_str());
    fclose(f);
    CopyText(req_.networks, path.c_str());
    // The codes are added in small letters while the file has capitals, so the lookup has to
    // ignore case; zz is not in the file and falls back to the code in capitals.
    Add("de", 3);
    Add("fr", 2);
    Add("zz", 1);
    std::string first = Display(0, 0, 0, "network", 6);
    EXPECT_NE(first.find("<td>" + longName + "</td>"), std::string::npos) << first;
    EXPECT_NE(first.find("<td>France &amp; co</td>"), std::string::npos) << first;
    EXPECT_NE(first.find("<td>ZZ</td>"), std::string::npos) << first;
    EXPECT_EQ(Display(0, 0, 0, "network", 6), first);
    for (CountItem* it = list_; it != nullptr; it = it->next) EXPECT_EQ(strlen(it->text), 2u);
    remove(path.c_str());
}

TEST_F(ReportTables, BadUrlRowListsItsReferrersLargestFirst) {
    Add("/gone.html", 1, "http://a.example/one");
    Add("/gone.html", 1, "http://b.example/two");
    Add("/gone.html", 1, "http://b.example/two");
    // The three hits share one text, so there is one row with count 3; its referrers are counted
    // apart, two before one, and the word is singular for a count of one.
    std::string out = Display(10, 0, 0, "requests", 3);
    EXPECT_NE(out.find("<td><a href=\"http://www.site.example/gone.html\" target=\"_blank\">"
                       "/gone.html</a>\n<font size=\"-1\" face=\"Arial,Helv\">"
                       "<br>\n&nbsp;&nbsp;<i>2&nbsp;referrers&nbsp;from:&nbsp;"
                       "<a href=\"http://b.example/two\" target=\"_blank\">http://b.example/two"
                       "</a></i>"
                       "<br>\n&nbsp;&nbsp;<i>1&nbsp;referrer&nbsp;from:&nbsp;"
                       "<a href=\"http://a.example/one\" target=\"_blank\">http://a.example/one"
                       "</a></i>\n</font>\n</td></tr>\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tw
