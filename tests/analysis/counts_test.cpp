#include "analysis/counts.h"

#include <gtest/gtest.h>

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

std::vector<Row> Rows(const CountItem* first) {
    std::vector<Row> rows;
    for (const CountItem* it = first; it != nullptr; it = it->next) {
        std::vector<std::pair<std::string, int>> subs;
        for (const CountItem* sub = it->subList; sub != nullptr; sub = sub->next)
            subs.emplace_back(sub->text, sub->count);
        rows.emplace_back(it->text, it->count, subs);
    }
    return rows;
}

// Two shares with large, overlapping lists whose texts differ in case only
// at times: the lists that ignore case must keep the earlier spelling.
void Fill(AnalysisState* share, const AnalysisState* main, int from, int to, const char* spelling) {
    InitShare(share, main);
    for (int i = from; i < to; i++) {
        std::string url = std::string("/") + spelling + "/page" + std::to_string(i % 6000);
        std::string ref = std::string("http://") + spelling + ".example/" + std::to_string(i);
        add_item(&share->urls, share->urlsInfo, url.c_str(), ref.c_str(), nullptr, 1);
        add_item(&share->referrerList, share->referrerInfo, ref.c_str(), nullptr, nullptr, 1);
        add_item(&share->badUrlList, share->badUrlInfo, url.c_str(), ref.c_str(), nullptr, 0);
        add_item(&share->domainList, share->domainInfo, spelling, nullptr, nullptr, 0);
        share->hits++;
    }
}

TEST(MergeSharesTest, ThreadedMergeGivesThePlainMergesLists) {
    ListReset();
    SmartMemoryReset();
    ReportRequest req;
    memset(&req, 0, sizeof req);
    AnalysisState main;
    memset(&main, 0, sizeof main);

    AnalysisState plain, plainLater, threaded, threadedLater;
    Fill(&plain, &main, 0, 9000, "site");
    Fill(&plainLater, &main, 4000, 14000, "SITE");
    Fill(&threaded, &main, 0, 9000, "site");
    Fill(&threadedLater, &main, 4000, 14000, "SITE");
    MergeCounts(&plain, &plainLater, &req);
    MergeCountsOnThreads(&threaded, &threadedLater, &req);

    EXPECT_EQ(threaded.hits, 19000);
    EXPECT_EQ(threaded.hits, plain.hits);
    std::vector<Row> urls = Rows(threaded.urls);
    ASSERT_EQ(urls.size(), 6000u);
    EXPECT_EQ(std::get<0>(urls[0]).rfind("/site/", 0), 0u);
    EXPECT_EQ(urls, Rows(plain.urls));
    EXPECT_EQ(Rows(threaded.referrerList), Rows(plain.referrerList));
    EXPECT_EQ(Rows(threaded.badUrlList).size(), 12000u);
    EXPECT_EQ(Rows(threaded.badUrlList), Rows(plain.badUrlList));
    EXPECT_EQ(Rows(threaded.domainList), Rows(plain.domainList));
    EXPECT_EQ(threadedLater.urls, nullptr);
    EXPECT_EQ(threadedLater.urlsInfo, nullptr);

    DiscardShare(&plain);
    DiscardShare(&threaded);
    ListReset();
}

}  // namespace
}  // namespace tw
