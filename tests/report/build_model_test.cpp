// The report model's builder: which rows are shown, their percentages,
// links and sub-rows, the search phrases by engine and the header's dates.
#include "report/build_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../support/page_fixture.h"
#include "analysis/counts.h"
#include "analysis/list.h"
#include "analysis/run_analysis.h"
#include "common/text.h"
#include "report/build_tables.h"
#include "report/report_model.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {
namespace {

// Fills an AnalysisState by hand, runs the report builders on it and checks the ReportModel they
// produce. SetUp gives run_ an empty list for each kind, Add counts items into one of them, and
// Build sets that kind's switch, builds a new model_ and returns its first section. That reference
// is good until the next Build, so a test finishes with one section before it builds another. The
// search test instead feeds engine counters kept outside run_, and the last test runs
// BuildReportModel over several sections at once.
class BuildModel : public ReportPageTest {
   protected:
    void SetUp() override {
        ReportPageTest::SetUp();
        memset(&run_, 0, sizeof run_);
        // BuildReportModel adds no sections when logsInRange is 0, so the fixture starts with one
        // log in range.
        run_.logsInRange = 1;
        CopyText(req_.homeUrl, "http://www.site.example");
        for (int i = 0; i < kListKinds; i++)
            InitGlobalList(&run_.state.lists[i], &run_.state.infos[i], "Test");
    }
    void TearDown() override {
        for (int i = 0; i < kListKinds; i++) destroy(run_.state.lists[i]);
        ReportPageTest::TearDown();
    }
    // A row's count comes from repetition: a count of 5 means five AddItem calls with the same
    // text. A non-null sub is counted under the item and becomes one of its sub-rows.
    void Add(ListKind kind, const char* text, int count, const char* sub = nullptr) {
        for (int i = 0; i < count; i++)
            AddItem(ListOf(&run_.state, kind), InfoOf(&run_.state, kind), text, sub, nullptr, 0);
    }
    // The one section of kind's list, built under the switch sw.
    const ModelSection& Build(ListKind kind, ReportSwitch sw) {
        // SwitchOf hands back a const reference into req_. The request itself is not const, so
        // writing through the cast is allowed.
        const_cast<ReportSwitch&>(SwitchOf(&req_, kind)) = sw;
        // Starting from an empty model puts the new section at index 0. It also ends the life of
        // the section that an earlier call returned.
        model_ = ReportModel{};
        BuildListSection(&req_, &run_.state, kind, &model_);
        return model_.sections.at(0);
    }
    // Joins the rows into one string such as "1:e=7 2:a=5 ", so a single comparison checks their
    // order, ranks, texts and counts. No rows give an empty string.
    static std::string Texts(const ModelSection& section) {
        std::string out;
        for (const ModelRow& row : section.rows)
            out +=
                std::to_string(row.rank) + ":" + row.text + "=" + std::to_string(row.count) + " ";
        return out;
    }
    AnalysisRun run_;
    ReportModel model_;
};

TEST_F(BuildModel, RowsShownByTopPercentAndGreater) {
    // The switch's fields are enabled, top, greater and topIsPercent, in that order. A top of 0
    // sets no limit, a negative top shows nothing, and greater is inclusive. A percentage is taken
    // of the distinct items: 40 percent of 5 is 2 rows, while 10 percent is 0.5 and shows none.
    // With top 3 and at least 5, c=4 is within the top three but fails the second test.
    struct Case {
        const char* label;
        ReportSwitch sw;
        const char* rows;
    } cases[] = {
        {"all", {1, 0, 0, 0}, "1:e=7 2:a=5 3:c=4 4:b=4 5:d=2 "},
        {"top 2", {1, 2, 0, 0}, "1:e=7 2:a=5 "},
        {"top beyond the items", {1, 9, 0, 0}, "1:e=7 2:a=5 3:c=4 4:b=4 5:d=2 "},
        {"40 percent of 5", {1, 40, 0, 1}, "1:e=7 2:a=5 "},
        {"10 percent of 5 is none", {1, 10, 0, 1}, ""},
        {"at least 4", {1, 0, 4, 0}, "1:e=7 2:a=5 3:c=4 4:b=4 "},
        {"top 3, at least 5", {1, 3, 5, 0}, "1:e=7 2:a=5 "},
        {"negative top", {1, -1, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        // A fresh list in text order each time: sorting a sorted list again
        // turns its ties around.
        destroy(*ListOf(&run_.state, ListKind::kBrowsers));
        *ListOf(&run_.state, ListKind::kBrowsers) = nullptr;
        Add(ListKind::kBrowsers, "a", 5);
        // b and c tie at 4, and the expected rows put c first although b was added first.
        Add(ListKind::kBrowsers, "b", 4);
        Add(ListKind::kBrowsers, "c", 4);
        Add(ListKind::kBrowsers, "d", 2);
        Add(ListKind::kBrowsers, "e", 7);
        const ModelSection& section = Build(ListKind::kBrowsers, c.sw);
        EXPECT_EQ(Texts(section), c.rows) << c.label;
        // distinct counts the items in the list, not the rows shown, so it stays 5 even where no
        // row passes the switch.
        EXPECT_EQ(section.distinct, 5) << c.label;
        EXPECT_EQ(section.id, SectionId::kBrowsers) << c.label;
    }
}

TEST_F(BuildModel, PercentagesOfTheSectionsTotal) {
    Add(ListKind::kUrls, "/a", 1);
    Add(ListKind::kUrls, "/b", 2);
    // The divisor is the section's own total, not the sum of its rows. With a total of 8, the
    // counts 2 and 1 give 25 and 12.5 percent, although the rows add up to 3. A total of 0 gives 0
    // percent instead of a division by zero.
    struct Case {
        int32_t total;
        double first, second;
    } cases[] = {{3, 200.0 / 3, 100.0 / 3}, {8, 25.0, 12.5}, {0, 0.0, 0.0}};
    // The same list is built three times. Its counts differ, so sorting it again has no tie to
    // turn around.
    for (const Case& c : cases) {
        run_.state.requestHits = c.total;
        const ModelSection& section = Build(ListKind::kUrls, ReportSwitch{1, 0, 0, 0});
        ASSERT_EQ(section.rows.size(), 2u);
        EXPECT_DOUBLE_EQ(section.rows[0].percent, c.first) << c.total;
        EXPECT_DOUBLE_EQ(section.rows[1].percent, c.second) << c.total;
        EXPECT_EQ(section.total, c.total);
        EXPECT_EQ(section.rows[0].bytes, kNotCounted);
    }
}

TEST_F(BuildModel, LinkTargets) {
    // A path is appended to the site address, while a full address is used unchanged. Referrers
    // link to themselves without the site. A text starting with two slashes gets no link, because
    // a browser would read it as another host under the page's own scheme.
    struct Case {
        const char* label;
        ListKind kind;
        const char* site;
        const char* item;
        const char* link;  // null: no link
    } cases[] = {
        {"a path under the site", ListKind::kUrls, "http://www.site.example", "/a.html",
         "http://www.site.example/a.html"},
        {"a full address stands alone", ListKind::kUrls, "http://www.site.example",
         "https://other.example/x", "https://other.example/x"},
        {"a bad URL under the site", ListKind::kBadUrls, "http://s.example", "/gone",
         "http://s.example/gone"},
        {"an unsafe site address", ListKind::kUrls, "javascript:x", "/p", nullptr},
        {"a referrer links to itself", ListKind::kReferrers, "", "http://r.example/",
         "http://r.example/"},
        {"an unsafe referrer", ListKind::kBadReferrers, "", "javascript:alert(1)//", nullptr},
        {"a referrer that leaves the site", ListKind::kReferrers, "", "//evil.example/", nullptr},
        {"browsers are not linked", ListKind::kBrowsers, "", "http://b.example/", nullptr},
        {"domains are not linked", ListKind::kDomains, "", "http://d.example/", nullptr},
    };
    for (const Case& c : cases) {
        // The site address has to be in req_ before Build, which makes the links.
        CopyText(req_.homeUrl, c.site);
        // Several cases share a kind, so the list is emptied first; an item left from an earlier
        // case would make two rows.
        destroy(*ListOf(&run_.state, c.kind));
        *ListOf(&run_.state, c.kind) = nullptr;
        Add(c.kind, c.item, 1);
        const ModelSection& section = Build(c.kind, ReportSwitch{1, 0, 0, 0});
        ASSERT_EQ(section.rows.size(), 1u) << c.label;
        const ModelRow& row = section.rows[0];
        // The text is shown unchanged even where the link is refused.
        EXPECT_STREQ(row.text, c.item) << c.label;
        if (c.link == nullptr)
            EXPECT_EQ(row.link, nullptr) << c.label;
        else
            EXPECT_STREQ(row.link, c.link) << c.label;
    }
}

TEST_F(BuildModel, BadUrlSubRowsMostFrequentFirstEachLinkedWhenSafe) {
    // The four additions make /gone the first row, ahead of /lost with 1. Of the sub-items that
    // tie at 1, the one added later is expected first.
    Add(ListKind::kBadUrls, "/gone", 1, "http://a.example/one");
    Add(ListKind::kBadUrls, "/gone", 1, "javascript:void(0)");
    Add(ListKind::kBadUrls, "/gone", 2, "http://b.example/two");
    Add(ListKind::kBadUrls, "/lost", 1);
    const ModelSection& section = Build(ListKind::kBadUrls, ReportSwitch{1, 0, 0, 0});
    ASSERT_EQ(section.rows.size(), 2u);
    const ModelRow& gone = section.rows[0];
    EXPECT_STREQ(gone.text, "/gone");
    ASSERT_EQ(gone.subRows, 3);
    struct Want {
        int32_t count;
        const char* text;
        const char* link;
    } want[] = {{2, "http://b.example/two", "http://b.example/two"},
                {1, "javascript:void(0)", nullptr},
                {1, "http://a.example/one", "http://a.example/one"}};
    for (int i = 0; i < 3; i++) {
        // The sub-rows of all rows share one vector in the section. A row finds its own as subRows
        // entries in sequence from firstSubRow.
        const ModelSubRow& sub = section.subRows.at(static_cast<size_t>(gone.firstSubRow + i));
        EXPECT_EQ(sub.count, want[i].count) << i;
        EXPECT_STREQ(sub.text, want[i].text) << i;
        if (want[i].link == nullptr)
            EXPECT_EQ(sub.link, nullptr) << i;
        else
            EXPECT_STREQ(sub.link, want[i].link) << i;
    }
    EXPECT_EQ(section.rows[1].subRows, 0);
}

TEST_F(BuildModel, DomainTypesCarryTheirLabels) {
    std::string path = ::testing::TempDir() + "build_model_networks.txt";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "DE Germany\n");
    // Closing the file writes out the buffered line, which a reader might otherwise not find yet.
    fclose(f);
    CopyText(req_.networks, path.c_str());
    Add(ListKind::kDomainTypes, "de", 2);
    Add(ListKind::kDomainTypes, "zz", 1);
    const ModelSection& section = Build(ListKind::kDomainTypes, ReportSwitch{1, 0, 0, 0});
    ASSERT_EQ(section.rows.size(), 2u);
    // The item "de" matches the file's "DE" whatever the case. "zz" has no entry and is shown as
    // its own text in capitals.
    EXPECT_STREQ(section.rows[0].text, "Germany");
    EXPECT_STREQ(section.rows[1].text, "ZZ");
    // The label goes into the model alone: the list item, first with its count of 2, keeps the
    // text "de".
    EXPECT_STREQ(run_.state.lists[ListIndex(ListKind::kDomainTypes)]->text, "de");
    remove(path.c_str());
}

TEST_F(BuildModel, SearchRowsPerEngineWithTheirShares) {
    ParseSearchEngineDefinition("One;url=http://one.example/;domain=one.example;vars=q");
    ParseSearchEngineDefinition("Idle;url=http://idle.example/;domain=idle.example;vars=q");
    ParseSearchEngineDefinition("Two;url=javascript:x;domain=two.example;vars=q");
    const char* referrers[] = {"http://one.example/?q=a", "http://one.example/?q=a",
                               "http://one.example/?q=b", "http://one.example/?q=c",
                               "http://two.example/?q=z"};
    // These five hits give One 4 of 5, a share of 80 percent, and Two 1 of 5, or 20. Idle gets
    // none and so has no entry in engines.
    for (const char* referrer : referrers) {
        char copy[kFieldSize];
        CopyText(copy, referrer);
        CountSearchHits(copy);
    }
    // top 2 counts rows per engine, also with topIsPercent set.
    req_.search = ReportSwitch{1, 2, 0, 1};
    ReportModel model{};
    BuildSearchSection(&req_, &model);
    ASSERT_EQ(model.sections.size(), 1u);
    const ModelSection& section = model.sections[0];
    EXPECT_EQ(section.distinct, 4);
    ASSERT_EQ(section.engines.size(), 2u);
    EXPECT_STREQ(section.engines[0].name, "One");
    EXPECT_STREQ(section.engines[0].link, "http://one.example/");
    EXPECT_EQ(section.engines[0].hits, 4);
    EXPECT_DOUBLE_EQ(section.engines[0].share, 80.0);
    EXPECT_STREQ(section.engines[1].name, "Two");
    EXPECT_EQ(section.engines[1].link, nullptr);
    EXPECT_DOUBLE_EQ(section.engines[1].share, 20.0);
    // A row's percentage is of its engine's hits, not of all hits: a has 2 of 4, or 50, and z has
    // 1 of 1, or 100. The engine number is an index into engines, so Two is 1 although it was
    // defined third. The limit of 2 drops b, which distinct still counts.
    std::string rows;
    for (const ModelRow& row : section.rows)
        rows += std::to_string(row.engine) + ":" + row.text + "=" + std::to_string(row.count) +
                "@" + std::to_string(static_cast<int>(row.percent)) + " ";
    EXPECT_EQ(rows, "0:a=2@50 0:c=1@25 1:z=1@100 ");
}

TEST_F(BuildModel, SectionsInPageOrderAndTheHeadersDates) {
    // The switches are set in a different order from the page's, so the expected keys show that
    // the order comes from the builder.
    req_.hitsPerHour = 1;
    req_.domains.enabled = 1;
    req_.search.enabled = 1;
    req_.requests.enabled = 1;
    // The daily chart stays off because run_ has no range and no day counters.
    req_.dailyTotals = 0;
    CopyText(req_.dateStart, "01151999");
    // The dates are month, day and year in eight digits. This one has seven, so its parsed year
    // stays 0 while its text is kept for the header.
    CopyText(req_.dateEnd, "0228200");
    ReportModel model{};
    BuildReportModel(&req_, &run_, &model);
    std::string keys;
    for (const ModelSection& section : model.sections)
        keys += std::string(SectionKey(section.id)) + " ";
    EXPECT_EQ(keys, "urls search domains hours ");
    EXPECT_EQ(model.header.rangeStart.year, 1999);
    EXPECT_EQ(model.header.rangeStart.month, 1);
    EXPECT_EQ(model.header.rangeStart.day, 15);
    EXPECT_EQ(model.header.rangeEnd.year, 0) << "a short date is no date";
    EXPECT_STREQ(model.header.rangeEndText, "0228200");

    // The switches are still on here; the missing logs alone leave the model without sections.
    run_.logsInRange = 0;
    ReportModel empty{};
    BuildReportModel(&req_, &run_, &empty);
    EXPECT_TRUE(empty.sections.empty());
    EXPECT_EQ(empty.header.logsInRange, 0);
}

}  // namespace
}  // namespace tw
