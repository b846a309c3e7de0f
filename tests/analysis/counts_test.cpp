#include "analysis/counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/list.h"
#include "analysis/smart_memory.h"

namespace tw {
namespace {

using Row = std::tuple<std::string, int, std::vector<std::pair<std::string, int>>>;

// A list's rows and sub-rows sorted by text: without a memory cap a chain
// is in no particular order before the report sorts it.
std::vector<Row> Rows(const CountItem* first) {
    std::vector<Row> rows;
    for (const CountItem* it = first; it != nullptr; it = it->next) {
        std::vector<std::pair<std::string, int>> subs;
        for (const CountItem* sub = it->subList; sub != nullptr; sub = sub->next)
            subs.emplace_back(sub->text, sub->count);
        std::sort(subs.begin(), subs.end());
        rows.emplace_back(it->text, it->count, subs);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A clean list registry and memory layer, an empty request and the run's
// record the shares are made for.
class MergeSharesTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ListReset();
        SmartMemoryReset();
        memset(&req, 0, sizeof req);
        memset(&main, 0, sizeof main);
    }
    void TearDown() override { ListReset(); }
    ReportRequest req;
    AnalysisState main;
};

// Two shares with large, overlapping lists whose texts differ in case only
// at times: the lists that ignore case must keep the earlier spelling.
void Fill(AnalysisState* share, const AnalysisState* main, int from, int to, const char* spelling) {
    InitShare(share, main);
    for (int i = from; i < to; i++) {
        std::string url = std::string("/") + spelling + "/page" + std::to_string(i % 20000);
        std::string ref = std::string("http://") + spelling + ".example/" + std::to_string(i);
        AddItem(ListOf(share, ListKind::kUrls), InfoOf(share, ListKind::kUrls), url.c_str(),
                ref.c_str(), nullptr, 1);
        AddItem(ListOf(share, ListKind::kReferrers), InfoOf(share, ListKind::kReferrers),
                ref.c_str(), nullptr, nullptr, 1);
        AddItem(ListOf(share, ListKind::kBadUrls), InfoOf(share, ListKind::kBadUrls), url.c_str(),
                ref.c_str(), nullptr, 0);
        AddItem(ListOf(share, ListKind::kDomains), InfoOf(share, ListKind::kDomains), spelling,
                nullptr, nullptr, 0);
        share->hits++;
    }
}

TEST_F(MergeSharesTest, ThreadedMergeGivesThePlainMergesLists) {
    // Large enough for the look-ups of the bigger lists to be shared out
    // over threads as well.
    AnalysisState plain, plainLater, threaded, threadedLater;
    Fill(&plain, &main, 0, 30000, "site");
    Fill(&plainLater, &main, 14000, 44000, "SITE");
    Fill(&threaded, &main, 0, 30000, "site");
    Fill(&threadedLater, &main, 14000, 44000, "SITE");
    MergeCounts(&plain, &plainLater, &req);
    MergeCountsOnThreads(&threaded, &threadedLater, &req, 4);

    EXPECT_EQ(threaded.hits, 60000);
    EXPECT_EQ(threaded.hits, plain.hits);
    std::vector<Row> urls = Rows(*ListOf(&threaded, ListKind::kUrls));
    ASSERT_EQ(urls.size(), 20000u);
    for (const Row& row : urls) ASSERT_EQ(std::get<0>(row).rfind("/site/", 0), 0u);
    EXPECT_EQ(urls, Rows(*ListOf(&plain, ListKind::kUrls)));
    std::vector<Row> referrers = Rows(*ListOf(&threaded, ListKind::kReferrers));
    ASSERT_EQ(referrers.size(), 44000u);
    // Texts both shares hold keep the earlier spelling; only 30000-43999
    // come from the later share alone.
    EXPECT_EQ(std::count_if(
                  referrers.begin(), referrers.end(),
                  [](const Row& row) { return std::get<0>(row).rfind("http://SITE.", 0) == 0; }),
              14000);
    EXPECT_EQ(referrers, Rows(*ListOf(&plain, ListKind::kReferrers)));
    EXPECT_EQ(Rows(*ListOf(&threaded, ListKind::kBadUrls)).size(), 40000u);
    EXPECT_EQ(Rows(*ListOf(&threaded, ListKind::kBadUrls)),
              Rows(*ListOf(&plain, ListKind::kBadUrls)));
    EXPECT_EQ(Rows(*ListOf(&threaded, ListKind::kDomains)),
              Rows(*ListOf(&plain, ListKind::kDomains)));
    EXPECT_EQ(*ListOf(&threadedLater, ListKind::kUrls), nullptr);
    EXPECT_EQ(InfoOf(&threadedLater, ListKind::kUrls), nullptr);

    DiscardShare(&plain);
    DiscardShare(&threaded);
}

// Several shares merged in one go, as a file's stretches are: the same lists
// as merging them one after the other, with the first of the spellings
// (each share spells the texts it shares with the others its own way), a
// small share without tables among them and an empty one, some of them
// placed ahead by groups.
TEST_F(MergeSharesTest, MergingManyAtOnceGivesTheMergesOneAfterTheOther) {
    struct Part {
        int from, to;
        const char* spelling;
    };
    const Part parts[] = {{0, 12000, "site"},
                          {9000, 21000, "Site"},
                          {20990, 21000, "SITE"},
                          {21000, 21000, "sItE"},
                          {5000, 33000, "siTE"}};
    const int count = static_cast<int>(sizeof parts / sizeof parts[0]);
    AnalysisState plain[count];
    AnalysisState many[count];
    for (int i = 0; i < count; i++) {
        Fill(&plain[i], &main, parts[i].from, parts[i].to, parts[i].spelling);
        Fill(&many[i], &main, parts[i].from, parts[i].to, parts[i].spelling);
    }
    for (int i = 1; i < count; i++) MergeCounts(&plain[0], &plain[i], &req);
    // Some placed ahead, as the threads that read them place them, the
    // others by the merge itself.
    for (int i : {0, 1, 4}) GroupShareAhead(&many[i], &req);
    AnalysisState* later[count - 1];
    for (int i = 1; i < count; i++) later[i - 1] = &many[i];
    MergeManyOnThreads(&many[0], later, count - 1, &req, 4);

    EXPECT_EQ(many[0].hits, plain[0].hits);
    std::vector<Row> referrers = Rows(*ListOf(&many[0], ListKind::kReferrers));
    ASSERT_EQ(referrers.size(), 33000u);
    // 0-11999 spelt as the first share spells them, 12000-20999 as the
    // second, the rest as the last.
    EXPECT_EQ(std::count_if(
                  referrers.begin(), referrers.end(),
                  [](const Row& row) { return std::get<0>(row).rfind("http://Site.", 0) == 0; }),
              9000);
    EXPECT_EQ(referrers, Rows(*ListOf(&plain[0], ListKind::kReferrers)));
    EXPECT_EQ(Rows(*ListOf(&many[0], ListKind::kUrls)), Rows(*ListOf(&plain[0], ListKind::kUrls)));
    EXPECT_EQ(Rows(*ListOf(&many[0], ListKind::kBadUrls)),
              Rows(*ListOf(&plain[0], ListKind::kBadUrls)));
    EXPECT_EQ(Rows(*ListOf(&many[0], ListKind::kDomains)),
              Rows(*ListOf(&plain[0], ListKind::kDomains)));
    EXPECT_EQ(InfoOf(&many[0], ListKind::kUrls)->deepItems,
              InfoOf(&plain[0], ListKind::kUrls)->deepItems);
    EXPECT_EQ(InfoOf(&many[0], ListKind::kBadUrls)->deepItems,
              InfoOf(&plain[0], ListKind::kBadUrls)->deepItems);
    for (int i = 1; i < count; i++) {
        EXPECT_EQ(*ListOf(&many[i], ListKind::kUrls), nullptr);
        EXPECT_EQ(InfoOf(&many[i], ListKind::kReferrers), nullptr);
    }

    DiscardShare(&plain[0]);
    DiscardShare(&many[0]);
}

// The rows a table shows, sorted in the merge of many shares: the first
// rows of each chain are the report's first rows, in its order (counts tie
// often here, so the texts decide), the rest of the chain holds every other
// item once, and the report's own sort finds the head sorted already. Ten
// rows, and so many that rows follow one another in a part's chain.
TEST_F(MergeSharesTest, MergingWithHeadsGivesTheReportsFirstRows) {
    const int ranges[][2] = {{0, 12000}, {9000, 21000}, {20000, 26000}, {5000, 33000}};
    const char* spellings[] = {"site", "Site", "SITE", "siTE"};
    const int count = 4;
    for (int top : {10, 2000}) {
        SCOPED_TRACE(top);
        AnalysisState plain[count];
        AnalysisState many[count];
        for (int i = 0; i < count; i++) {
            Fill(&plain[i], &main, ranges[i][0], ranges[i][1], spellings[i]);
            Fill(&many[i], &main, ranges[i][0], ranges[i][1], spellings[i]);
        }
        for (int i = 1; i < count; i++) MergeCounts(&plain[0], &plain[i], &req);
        for (int i = 0; i < count; i++) GroupShareAhead(&many[i], &req);
        AnalysisState* later[count - 1];
        for (int i = 1; i < count; i++) later[i - 1] = &many[i];
        const HeadRows rows = {top, 0};
        // The URLs, referrers and bad URLs; the domain list is too short.
        const HeadRows* heads[kListKinds] = {&rows, &rows, nullptr, &rows, nullptr, &rows, nullptr};
        MergeManyOnThreads(&many[0], later, count - 1, &req, 4, heads);

        CountItem** lists[][2] = {
            {ListOf(&many[0], ListKind::kUrls), ListOf(&plain[0], ListKind::kUrls)},
            {ListOf(&many[0], ListKind::kReferrers), ListOf(&plain[0], ListKind::kReferrers)},
            {ListOf(&many[0], ListKind::kBadUrls), ListOf(&plain[0], ListKind::kBadUrls)}};
        for (auto& list : lists) {
            CountItem* merged = *list[0];
            *list[1] = SortListHead(*list[1], top);
            const CountItem* expected = *list[1];
            const CountItem* got = merged;
            for (int row = 0; row < top; row++, got = got->next, expected = expected->next) {
                ASSERT_NE(got, nullptr);
                ASSERT_STREQ(got->text, expected->text) << "row " << row;
                ASSERT_EQ(got->count, expected->count) << "row " << row;
            }
            int32_t walked = 0;
            for (const CountItem* it = merged; it != nullptr && walked <= ListLength(merged);
                 it = it->next)
                walked++;
            EXPECT_EQ(walked, ListLength(merged));
            EXPECT_EQ(Rows(merged), Rows(*list[1]));
            EXPECT_EQ(SortListHead(merged, top), merged);
        }
        EXPECT_EQ(Rows(*ListOf(&many[0], ListKind::kDomains)),
                  Rows(*ListOf(&plain[0], ListKind::kDomains)));

        DiscardShare(&plain[0]);
        DiscardShare(&many[0]);
    }
}

}  // namespace
}  // namespace tw
