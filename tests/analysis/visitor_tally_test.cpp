// The visitors of a day: distinct address-and-agent pairs, per calendar
// day, the same however the hits are shared out between tallies.
#include "analysis/visitor_tally.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/civil_day.h"

namespace tw {
namespace {

struct Hit {
    int day;  // of May 2024
    const char* host;
    const char* agent;
    uint32_t bytes;
};

HitRecord RecordOf(const Hit& hit) {
    HitRecord record;
    memset(&record, 0, sizeof record);
    record.tm.tm_year = 2024 - 1900;
    record.tm.tm_mon = 4;
    record.tm.tm_mday = hit.day;
    record.host = const_cast<char*>(hit.host);
    record.agent = const_cast<char*>(hit.agent);
    record.bytes = hit.bytes;
    return record;
}

const int32_t kMay1 = static_cast<int32_t>(DaysFromCivil(2024, 5, 1));

// Days 1 to 3 of May; a hit of the 9th lies outside.
const Hit kHits[] = {
    {1, "10.0.0.1", "Firefox", 100},
    {1, "10.0.0.1", "Firefox", 10},
    {1, "10.0.0.1", "Chrome", 1},
    {1, "10.0.0.2", "Firefox", 1},
    {1, "10.0.0.1F", "irefox", 1},
    {1, nullptr, nullptr, 1},
    {1, nullptr, "", 1},
    {2, "10.0.0.1", "Firefox", 5},
    {3, "::1", nullptr, 7},
    {3, "::1", nullptr, 7},
    {9, "10.0.0.9", "Firefox", 1000},
};

TEST(VisitorTallyTest, CountsDistinctPairsPerDay) {
    VisitorTally* tally = NewVisitorTally(kMay1, 3);
    for (const Hit& hit : kHits) {
        HitRecord record = RecordOf(hit);
        CountVisitor(tally, &record);
    }
    // The 1st: two agents of .1, .2, the run-together texts apart, and a
    // hit without host or agent (null and "" are the same text).
    EXPECT_EQ(tally->perDay[0].visitors, 5u);
    EXPECT_EQ(tally->perDay[0].hits, 7);
    EXPECT_EQ(tally->perDay[0].bytes, 115);
    EXPECT_EQ(tally->perDay[1].visitors, 1u);
    EXPECT_EQ(tally->perDay[2].visitors, 1u);
    EXPECT_EQ(tally->perDay[2].hits, 2);
    FreeVisitorTally(tally);
}

// Every hit in one tally, or dealt out over three that are then merged
// (days present in one share only, and in several), gives the same days:
// merged one share at a time, or all at once with the days on one thread
// or apart on several (more threads than days too).
TEST(VisitorTallyTest, MergedSharesEqualOneTally) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 5000; i++) hosts.push_back("192.0.2." + std::to_string(i % 1500));
    const int kOneAtATime = 0;
    for (int threads : {kOneAtATime, 1, 2, 5}) {
        VisitorTally* whole = NewVisitorTally(kMay1, 3);
        VisitorTally* shares[3] = {NewVisitorTally(kMay1, 3), NewVisitorTally(kMay1, 3),
                                   NewVisitorTally(kMay1, 3)};
        for (int i = 0; i < 5000; i++) {
            const Hit hit = {1 + (i < 4000 ? i % 2 : 2), hosts[static_cast<size_t>(i)].c_str(),
                             i % 3 == 0 ? "A" : "B", 1};
            HitRecord record = RecordOf(hit);
            CountVisitor(whole, &record);
            // Day 1 is a fifth in the first share, three fifths in the
            // second, a fifth in the third: the first share's set is poured
            // into the second's, larger, and the third's into that.
            const int lastDigit = i % 10;
            CountVisitor(shares[i >= 4000 || lastDigit >= 7 ? 2 : lastDigit == 0 ? 0 : 1], &record);
        }
        VisitorTally* merged = NewVisitorTally(kMay1, 3);
        if (threads == kOneAtATime) {
            for (VisitorTally* share : shares) AddVisitorTally(merged, share);
        } else {
            AddVisitorTallies(merged, shares, 3, threads);
        }
        for (int d = 0; d < 3; d++) {
            EXPECT_EQ(merged->perDay[d].visitors, whole->perDay[d].visitors) << threads << d;
            EXPECT_EQ(merged->perDay[d].hits, whole->perDay[d].hits) << threads << d;
            EXPECT_EQ(merged->perDay[d].bytes, whole->perDay[d].bytes) << threads << d;
        }
        // Day 3 holds hits 4000 to 4999: 1000 hosts, each with its one agent.
        EXPECT_EQ(whole->perDay[2].visitors, 1000u);
        FreeVisitorTally(whole);
        FreeVisitorTally(merged);
    }
}

}  // namespace
}  // namespace tw
