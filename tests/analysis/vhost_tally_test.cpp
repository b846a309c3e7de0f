// The per-host counters: letter case, growth, cuts and merges.
#include "analysis/vhost_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace tw {
namespace {

using HostCounts = std::map<std::string, std::pair<int32_t, int64_t>>;

// Reads every used slot into a map; an empty name marks a free slot. A host held in two slots
// would collapse into one map entry, which the comparison with used then shows.
HostCounts CountsOf(const VhostTally* tally) {
    HostCounts counts;
    for (uint32_t i = 0; i < tally->capacity; i++) {
        const VhostEntry& entry = tally->slots[i];
        if (entry.name[0] != '\0') counts[entry.name] = {entry.hits, entry.bytes};
    }
    EXPECT_EQ(counts.size(), tally->used);
    return counts;
}

// Null and empty hosts count nothing. The byte sum, 10 + 20 + 4294967295 = 4294967325, does not
// fit in 32 bits, so it also shows that the total is wider than a single hit's size.
TEST(VhostTallyTest, HostsAreOneInAnyLetterCase) {
    VhostTally* tally = NewVhostTally();
    const struct {
        const char* host;
        uint32_t bytes;
    } hits[] = {
        {"www.example.com", 10},
        {"WWW.Example.COM", 20},
        {"shop.example.com", 5},
        {nullptr, 99},
        {"", 99},
        {"www.example.com", 4294967295u},
    };
    for (const auto& hit : hits) CountVhost(tally, hit.host, hit.bytes);
    const HostCounts expected = {{"www.example.com", {3, 30 + int64_t{4294967295u}}},
                                 {"shop.example.com", {1, 5}}};
    EXPECT_EQ(CountsOf(tally), expected);
    FreeVhostTally(tally);
}

// The later rounds must find the hosts again after the table has grown, not add them anew: host i
// ends with 3 hits and 3 * i bytes.
TEST(VhostTallyTest, GrowsWithoutLosingAHost) {
    VhostTally* tally = NewVhostTally();
    const uint32_t first = tally->capacity;
    HostCounts expected;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 500; i++) {
            const std::string host = "h" + std::to_string(i) + ".example";
            CountVhost(tally, host.c_str(), static_cast<uint32_t>(i));
            auto& want = expected[host];
            want.first++;
            want.second += i;
        }
    }
    // Without this the test could pass on a table that never had to grow.
    EXPECT_GT(tally->capacity, first);
    EXPECT_EQ(CountsOf(tally), expected);
    FreeVhostTally(tally);
}

// Both longer names are cut to the same kFieldSize - 1 characters and count as one host, while a
// name one character shorter stays apart.
TEST(VhostTallyTest, LongHostsAreCutAsEveryField) {
    VhostTally* tally = NewVhostTally();
    const std::string base(kFieldSize - 1, 'a');
    CountVhost(tally, (base + "one").c_str(), 1);
    CountVhost(tally, (base + "two").c_str(), 1);
    CountVhost(tally, base.substr(1).c_str(), 1);
    const HostCounts expected = {{base, {2, 2}}, {base.substr(1), {1, 1}}};
    EXPECT_EQ(CountsOf(tally), expected);
    FreeVhostTally(tally);
}

TEST(VhostTallyTest, MergedSharesCountAsOne) {
    VhostTally* whole = NewVhostTally();
    VhostTally* into = NewVhostTally();
    VhostTally* share = NewVhostTally();
    // As 3 and 37 share no factor, every host has hits in both tallies, so the merge has to add to
    // existing entries.
    for (int i = 0; i < 300; i++) {
        const std::string host = "s" + std::to_string(i % 37) + ".example";
        CountVhost(whole, host.c_str(), static_cast<uint32_t>(i));
        CountVhost(i % 3 == 0 ? into : share, host.c_str(), static_cast<uint32_t>(i));
    }
    AddVhostTally(into, share);
    EXPECT_EQ(CountsOf(into), CountsOf(whole));
    FreeVhostTally(whole);
    FreeVhostTally(into);
    // Merging leaves the share with its caller, who still releases it.
    FreeVhostTally(share);
    FreeVhostTally(nullptr);
}

}  // namespace
}  // namespace tw
