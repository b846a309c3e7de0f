/*
 * Checks the memory layer under the counted lists: what each item is charged, when a cap sets off
 * a reclaim, which items go first and where a reclaim stops. Settings go in through a
 * ReportRequest and SmartMemoryInit, then the lists are registered, items are added with AddItem,
 * and the global counters are read back. The early tests use small cases whose figures can be
 * worked out by hand. The last one runs thousands of random adds through both the real lists and a
 * plain model, and compares them after each reclaim. Lists and counters are shared global state,
 * so the fixture resets them around each test.
 */
#include "analysis/smart_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/list.h"
#include "common/big_block.h"
#include "common/bump_pool.h"

namespace tw {
namespace {

// The figures below rest on a charge of 256 bytes per item: 500 KB is 512000 bytes, so 2000 items,
// and 1 KB is four items.
constexpr int64_t kCharge = kCountItemCharge;

// Reclaim size and cap are given in KB. Fields not set here are zero.
ReportRequest MakeRequest(int32_t keep, int32_t reclaimKb, int32_t capKb, int32_t enabled = 1) {
    ReportRequest request;
    memset(&request, 0, sizeof request);
    request.smartMemoryEnabled = enabled;
    request.smartMemoryKeepEntries = keep;
    request.smartMemoryReclaimSize = reclaimKb;
    request.smartMemoryMaxMemoryToAllocate = capKb;
    return request;
}

// A copy by value of one counted item with its sub-list, so that real lists and the model compare
// with ==, which descends into sub.
struct Row {
    std::string text;
    int count;
    std::vector<Row> sub;
    bool operator==(const Row& o) const {
        return text == o.text && count == o.count && sub == o.sub;
    }
};

// Recurses into each sub-list; a null chain gives an empty vector, which ends the recursion.
std::vector<Row> Rows(const CountItem* first) {
    std::vector<Row> rows;
    for (const CountItem* it = first; it != nullptr; it = it->next) {
        rows.push_back(Row{it->text, it->count, Rows(it->subList)});
    }
    return rows;
}

// The chain equals the rows, sub-lists included; cheaper than Rows().
bool SameAs(const CountItem* it, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        if (it == nullptr || r.text != it->text || r.count != it->count) return false;
        if (!SameAs(it->subList, r.sub)) return false;
        it = it->next;
    }
    // Rows used up while items remain means the chain is longer, so that is a mismatch too.
    return it == nullptr;
}

// The zero padding makes text order equal number order: "/u00002" sorts before "/u00010", while
// "/u2" would sort after "/u10". Tests that name the first items dropped depend on it.
std::string Text(const char* prefix, int i) {
    char buf[32];
    snprintf(buf, sizeof buf, "%s%05d", prefix, i);
    return buf;
}

class SmartMemoryTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ListReset();
        SmartMemoryReset();
    }
    void TearDown() override {
        // A head may be null here, as after a reclaim that took every item.
        for (CountList& l : lists) destroy(l);
        DestroyListRegistry();
        SmartMemoryReset();
    }
    // Creates n lists, as the driver does after SmartMemoryInit.
    void MakeLists(int n) {
        // Overwrites the old heads without releasing them, so a test that calls this twice must
        // destroy its lists first.
        lists.assign(n, nullptr);
        infos.assign(n, nullptr);
        // A reclaim updates the heads through the registry, even from SmartFree(nullptr), so the
        // vector must not be resized while its lists are registered.
        for (int i = 0; i < n; i++) InitGlobalList(&lists[i], &infos[i], Text("list", i).c_str());
    }
    std::vector<CountList> lists;
    std::vector<CountListInfo*> infos;
};

// The setting is in KB and the cap in bytes: 499 gives 0, which means no cap, and 500 gives 500 *
// 1024 = 512000. The largest case passes the 32-bit range, so the product has to be formed in 64
// bits.
TEST_F(SmartMemoryTest, CapSettingBelow500SetsNoCap) {
    struct Case {
        int32_t setting;
        int64_t cap;
    } cases[] = {{0, 0},        {499, 0},
                 {500, 512000}, {51200, 52428800},
                 {-5, 0},       {2100000000, 2100000000LL * 1024}};
    for (const Case& c : cases) {
        ReportRequest request = MakeRequest(100, 1000, c.setting);
        SmartMemoryInit(&request);
        EXPECT_EQ(SmartMemoryMaxBytesToAllocate(), c.cap) << c.setting;
    }
    EXPECT_EQ(SmartMemoryKeepEntries(), 100);
    // Unlike the cap, the reclaim size is reported in KB, as it was set.
    EXPECT_EQ(SmartMemoryReclaimSize(), 1000);
}

TEST_F(SmartMemoryTest, CapOf500KHolds2000ItemsThenReclaimsFirst) {
    ReportRequest request = MakeRequest(100, 1, 500);  // 1K: four items per reclaim
    SmartMemoryInit(&request);
    MakeLists(1);
    for (int i = 0; i < 2000; i++)
        AddItem(&lists[0], infos[0], Text("/u", i).c_str(), nullptr, nullptr, 0);
    // Exactly at the cap and still nothing freed: the check comes before an item is charged, and
    // the 2000th add saw only 511744 bytes.
    EXPECT_EQ(SmartMemoryCurrentBytes(), 512000);
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), 0);
    EXPECT_EQ(infos[0]->dropped, 0);
    // This add finds 512000 bytes in use, so it first releases 1024 bytes, four items, and is
    // charged afterwards: 2000 - 4 + 1 = 1997 entries.
    AddItem(&lists[0], infos[0], "/new", nullptr, nullptr, 0);
    // The first four items in text order (all counted once) went first.
    EXPECT_EQ(infos[0]->dropped, 4);
    EXPECT_EQ(infos[0]->entries, 1997);
    // "/new" heads the chain because 'n' sorts before 'u'.
    EXPECT_STREQ(lists[0]->text, "/new");
    EXPECT_EQ(lists[0]->next->text, Text("/u", 4));
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), 4 * kCharge);
    // The peak is noted as the reclaim begins, before anything is released.
    EXPECT_EQ(SmartMemoryMaximumBytes(), 512000);
    EXPECT_EQ(SmartMemoryCurrentBytes(), 512000 - 4 * kCharge + kCharge);
    // The allocated total counts every charge ever made and does not fall when items are released.
    EXPECT_EQ(SmartMemoryTotalBytesAllocated(), 2001 * kCharge);
    EXPECT_EQ(ListLength(lists[0]), 1997);
}

TEST_F(SmartMemoryTest, ReclaimDropsLeastCountedFirstAndKeepsTheKeepCount) {
    // A cap far above the items' 38 KB, so that only the call below
    // reclaims; under a cap the chain is in text order, which this reads.
    ReportRequest request = MakeRequest(100, 1000, 1000);
    SmartMemoryInit(&request);
    MakeLists(1);
    // 150 items: every third counted twice, the rest once.
    for (int i = 0; i < 150; i++) {
        for (int k = 0; k < (i % 3 == 0 ? 2 : 1); k++) {
            AddItem(&lists[0], infos[0], Text("/p", i).c_str(), nullptr, nullptr, 0);
        }
    }
    // With null no item is protected, and the call reclaims at once, whether or not the cap is
    // reached.
    SmartFree(nullptr);
    EXPECT_EQ(infos[0]->dropped, 50);
    EXPECT_EQ(infos[0]->entries, 100);
    EXPECT_EQ(ListLength(lists[0]), 100);
    // 12800 bytes, far short of the 1000 KB goal, so it was the keep count of 100 that ended the
    // reclaim.
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), 50 * kCharge);
    // All 50 came from the items counted once; the twice-counted ones stay.
    int twice = 0;
    for (const CountItem* it = lists[0]; it != nullptr; it = it->next) twice += it->count == 2;
    EXPECT_EQ(twice, 50);
    // "/p00000" is first in text order but counted twice, so the pass over items counted once left
    // it in place.
    EXPECT_EQ(std::string(lists[0]->text), Text("/p", 0));
}

TEST_F(SmartMemoryTest, ReclaimNeverDropsTheItemBeingExtended) {
    ReportRequest request = MakeRequest(0, 1000, 500);
    SmartMemoryInit(&request);
    MakeLists(1);
    // When the sub-list item's allocation reclaims, "/a" is counted twice;
    // with keep 0 the second pass would take it, were it not the parent.
    AddItem(&lists[0], infos[0], "/a", nullptr, nullptr, 0);
    for (int i = 0; i < 1999; i++)
        AddItem(&lists[0], infos[0], Text("/b", i).c_str(), nullptr, nullptr, 0);
    // The next step only tests anything if the lists stand exactly at the cap, hence an assertion
    // that ends the test.
    ASSERT_EQ(SmartMemoryCurrentBytes(), 512000);
    // "/a" exists already, so its count rises to 2 without an allocation; the new sub-list item is
    // what meets the cap.
    AddItem(&lists[0], infos[0], "/a", "http://ref.example/", nullptr, 0);
    ASSERT_NE(lists[0], nullptr);
    EXPECT_STREQ(lists[0]->text, "/a");
    EXPECT_EQ(lists[0]->count, 2);
    ASSERT_NE(lists[0]->subList, nullptr);
    EXPECT_STREQ(lists[0]->subList->text, "http://ref.example/");
    // With keep 0 everything else may go: the whole goal was released.
    EXPECT_EQ(infos[0]->dropped, 1999);
    // Sub-list items are charged but not counted as entries.
    EXPECT_EQ(infos[0]->entries, 1);
}

TEST_F(SmartMemoryTest, OnlyTheProtectedItemLeftEndsTheReclaim) {
    // A keep of -1 lies below even an empty list's entry count, so the keep count can never be
    // what ends a reclaim here.
    ReportRequest request = MakeRequest(-1, 1000, 0);
    SmartMemoryInit(&request);
    MakeLists(1);
    AddItem(&lists[0], infos[0], "/only", nullptr, nullptr, 0);
    SmartFree(lists[0]);  // must return rather than pass for ever
    EXPECT_EQ(ListLength(lists[0]), 1);
    EXPECT_EQ(infos[0]->dropped, 0);
    SmartFree(nullptr);
    EXPECT_EQ(lists[0], nullptr);
    EXPECT_EQ(infos[0]->dropped, 1);
    SmartFree(nullptr);  // entries 0, above the keep of -1, nothing to drop
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), kCharge);
}

// Each list gets 1050 items, well below the keep of 5000, so no reclaim may take any. The adds
// must still succeed, going 100 items beyond the cap's 2000.
TEST_F(SmartMemoryTest, ListsAtTheKeepCountReleaseNothingAndTheCapGivesWay) {
    ReportRequest request = MakeRequest(5000, 1000, 500);
    SmartMemoryInit(&request);
    MakeLists(2);
    for (int i = 0; i < 2100; i++) {
        AddItem(&lists[i % 2], infos[i % 2], Text("/k", i).c_str(), nullptr, nullptr, 0);
    }
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), 0);
    EXPECT_EQ(SmartMemoryCurrentBytes(), 2100 * kCharge);
    EXPECT_EQ(infos[0]->dropped + infos[1]->dropped, 0);
    // The peak is noted before the new item is charged, so the last add saw 2099 items, not 2100.
    EXPECT_EQ(SmartMemoryMaximumBytes(), 2099 * kCharge);
}

TEST_F(SmartMemoryTest, LargestListIsChosenFirstCreatedOnTies) {
    ReportRequest request = MakeRequest(2, 1000, 0);
    SmartMemoryInit(&request);
    MakeLists(3);
    for (int i = 0; i < 4; i++)
        AddItem(&lists[0], infos[0], Text("/a", i).c_str(), nullptr, nullptr, 0);
    for (int i = 0; i < 6; i++)
        AddItem(&lists[1], infos[1], Text("/b", i).c_str(), nullptr, nullptr, 0);
    for (int i = 0; i < 6; i++)
        AddItem(&lists[2], infos[2], Text("/c", i).c_str(), nullptr, nullptr, 0);
    // Initialising again changes the settings while the lists stay registered with their items.
    ReportRequest small = MakeRequest(2, 1, 0);  // 1K: four items
    SmartMemoryInit(&small);
    SmartFree(nullptr);
    // Lists 1 and 2 both have 6 entries, and the tie goes to the one created first. Four items
    // meet the 1 KB goal and leave it at 2.
    EXPECT_EQ(infos[1]->dropped, 4);
    EXPECT_EQ(infos[2]->dropped, 0);
    SmartFree(nullptr);  // now lists[2] is the largest
    EXPECT_EQ(infos[2]->dropped, 4);
    SmartFree(nullptr);  // then lists[0] (4 > 2), down to the keep count
    // Only two items, 512 bytes, lie above the keep count, so this reclaim ends short of its 1 KB
    // goal.
    EXPECT_EQ(infos[0]->dropped, 2);
    SmartFree(nullptr);  // every list at the keep count: nothing
    EXPECT_EQ(SmartMemoryTotalBytesFreed(), 10 * kCharge);
}

// Rewriting leaves the chain out of text order and full of duplicates, 20 of each text, so
// dropping an item cannot rely on its present text to find it in the index.
TEST_F(SmartMemoryTest, ReclaimAfterTextsWereRewrittenInPlace) {
    ReportRequest request = MakeRequest(0, 1000, 0);
    SmartMemoryInit(&request);
    MakeLists(1);
    for (int i = 0; i < 40; i++) {
        AddItem(&lists[0], infos[0], Text("de", i).c_str(), nullptr, nullptr, 0);
    }
    // The texts change under the index, each within its own length: an
    // item holds no more bytes than the text it was made with.
    int n = 0;
    for (CountItem* it = lists[0]; it != nullptr; it = it->next, n++) {
        // "Germany" has seven letters, just as many as "de00000", so the size limit, taken from
        // the old text, cuts neither word.
        snprintf(it->text, strlen(it->text) + 1, "%s", n % 2 ? "Germany" : "ZZ");
    }
    SmartFree(nullptr);  // drops every item: none may stay in the index
    EXPECT_EQ(lists[0], nullptr);
    EXPECT_EQ(infos[0]->dropped, 40);
    // An index entry left behind for a released item could be met by this add, which must instead
    // start a fresh list of one.
    AddItem(&lists[0], infos[0], "de", nullptr, nullptr, 0);
    EXPECT_EQ(ListLength(lists[0]), 1);
}

// With the layer off the 500 KB cap has no effect either: 2500 items, each with a sub-list item,
// go in without a reclaim.
TEST_F(SmartMemoryTest, LayerOffCountsNothing) {
    ReportRequest request = MakeRequest(100, 1000, 500, 0);
    SmartMemoryInit(&request);
    MakeLists(1);
    for (int i = 0; i < 2500; i++)
        AddItem(&lists[0], infos[0], Text("/o", i).c_str(), "r", nullptr, 0);
    EXPECT_EQ(ListLength(lists[0]), 2500);
    EXPECT_EQ(infos[0]->entries, 0);
    EXPECT_EQ(SmartMemoryTotalBytesAllocated(), 0);
    EXPECT_EQ(SmartMemoryCurrentBytes(), 0);
    char* copy = SmartStrdup("host.example");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "host.example");
    // The copy belongs to the caller and is released with plain free, with the layer on or off.
    free(copy);
    EXPECT_EQ(SmartStrdup(nullptr), nullptr);
}

// Only a run under a cap releases items before it ends, so only there do
// items come from the allocator, one by one; otherwise they are carved from
// the pool (in builds that have one), which a list's release leaves alone.
TEST_F(SmartMemoryTest, OnlyACappedRunTakesItemsFromTheAllocator) {
#if defined(TW_BIG_BLOCKS_FROM_MALLOC)
    const int pool = 0;
#else
    const int pool = 1;
#endif
    // 499 is below the smallest cap, and a cap with the layer off does not count, so only the last
    // case takes items from the allocator.
    struct Case {
        int32_t enabled;
        int32_t capKb;
        int pooled;
    } cases[] = {{1, 0, pool}, {1, 499, pool}, {0, 500, pool}, {1, 500, 0}};
    for (const Case& c : cases) {
        ReportRequest request = MakeRequest(100, 1000, c.capKb, c.enabled);
        SmartMemoryInit(&request);
        MakeLists(1);
        AddItem(&lists[0], infos[0], "/a", "sub", nullptr, 0);
        ASSERT_NE(lists[0], nullptr);
        EXPECT_EQ(BumpPoolHolds(lists[0]), c.pooled) << c.enabled << " " << c.capKb;
        EXPECT_EQ(BumpPoolHolds(lists[0]->subList), c.pooled) << c.enabled << " " << c.capKb;
        destroy(lists[0]);
        // Keeps TearDown from destroying the same list again.
        lists[0] = nullptr;
        DestroyListRegistry();
    }
    // Comes last, when no list holds an item carved from the pool any more.
    BumpPoolReleaseAll();
}

TEST_F(SmartMemoryTest, ReadingDoneShowsThePeakWhenNothingWasFreed) {
    ReportRequest request = MakeRequest(100, 1000, 0);
    SmartMemoryInit(&request);
    MakeLists(1);
    for (int i = 0; i < 10; i++)
        AddItem(&lists[0], infos[0], Text("/r", i).c_str(), nullptr, nullptr, 0);
    // The peak is noted only at a reclaim or at the end of reading, so it is still 0 despite ten
    // charged items.
    EXPECT_EQ(SmartMemoryMaximumBytes(), 0);
    SmartMemoryReadingDone();
    EXPECT_EQ(SmartMemoryMaximumBytes(), SmartMemoryCurrentBytes());
    EXPECT_EQ(SmartMemoryMaximumBytes(), 10 * kCharge);
    char* copy = SmartStrdup("x");
    EXPECT_STREQ(copy, "x");
    free(copy);
    EXPECT_EQ(SmartMemoryCurrentBytes(), 10 * kCharge);  // copies are not charged
}

// A model of the lists as plain chains, each add walking from
// the start, reclaims in passes with the threshold rising by one. The real
// lists must drop the same items in the same order and end identical.
class Model {
   public:
    struct List {
        // Kept in text order under the list's own letter-case rule, which Find relies on.
        std::vector<Row> items;
        int entries = 0;
        int dropped = 0;
        int noCase = 0;
    };
    Model(int keep, int reclaimKb, int capKb) { Set(keep, reclaimKb, capKb); }
    void Set(int keep, int reclaimKb, int capKb) {
        keep_ = keep;
        // Widened before multiplying, so the product is formed in 64 bits.
        goal_ = int64_t{reclaimKb} * 1024;
        cap_ = capKb >= 500 ? int64_t{capKb} * 1024 : 0;
    }
    std::vector<List> lists;
    int64_t current = 0, total = 0, maximum = 0, freed = 0;
    std::vector<std::string> dropLog;

    // Counts one hit on a text and, if given, on its sub-text, like AddItem. Any step that
    // allocates may reclaim first, so positions found before Alloc are looked up again after it.
    void Add(int li, std::string text, std::string sub) {
        if (text.empty()) return;
        if (text.size() > kFieldSize - 1) text.resize(kFieldSize - 1);
        List& l = lists[li];
        size_t at = Find(l.items, text, l.noCase);
        if (at < l.items.size() && Cmp(l.items[at].text, text, l.noCase) == 0) {
            l.items[at].count++;
        } else {
            Alloc(li, nullptr, true);
            // The reclaim may have erased rows ahead of this place and shifted it.
            at = Find(l.items, text, l.noCase);
            l.items.insert(l.items.begin() + at, Row{text, 1, {}});
        }
        if (sub.empty()) return;
        std::vector<Row>* subs = &l.items[at].sub;
        size_t s = Find(*subs, sub, l.noCase);
        if (s < subs->size() && Cmp((*subs)[s].text, sub, l.noCase) == 0) {
            (*subs)[s].count++;
            return;
        }
        // The parent is passed along so that the reclaim spares it; without that, a parent counted
        // once would be among the first to go. Erasing rows also makes subs stale.
        Alloc(li, &text, false);
        at = Find(l.items, text, l.noCase);  // the parent survived; find it again
        subs = &l.items[at].sub;
        s = Find(*subs, sub, l.noCase);
        subs->insert(subs->begin() + s, Row{sub, 1, {}});
    }

   private:
    // Compares bytes as unsigned, with the end of a text as 0, so a prefix sorts first. With
    // noCase only the letters A to Z are folded.
    static int Cmp(const std::string& a, const std::string& b, int noCase) {
        for (size_t i = 0;; i++) {
            int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
            int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
            if (noCase && x >= 'A' && x <= 'Z') x += 32;
            if (noCase && y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return x - y;
            if (x == 0) return 0;
        }
    }
    // Gives the first place whose text is not below the one sought: its match if there is one,
    // otherwise where to insert it.
    static size_t Find(const std::vector<Row>& items, const std::string& text, int noCase) {
        size_t at = 0;
        while (at < items.size() && Cmp(items[at].text, text, noCase) < 0) at++;
        return at;
    }
    // Checks the cap before charging, so an item may bring the total up to the cap exactly. If the
    // reclaim frees nothing, the charge is made all the same.
    void Alloc(int li, const std::string* parent, bool top) {
        if (cap_ != 0 && current >= cap_) {
            maximum = std::max(maximum, current);
            Reclaim(li, parent);
        }
        if (top) lists[li].entries++;
        total += kCharge;
        current += kCharge;
    }
    // Takes the list with the most entries and passes over it, first dropping items counted once,
    // then up to twice, and so on, until the goal is met or the list is down to the keep count.
    // Then the next largest list has its turn.
    void Reclaim(int protectList, const std::string* protect) {
        if (goal_ <= 0) return;
        int64_t released = 0;
        for (;;) {
            int best = -1;
            for (size_t i = 0; i < lists.size(); i++) {
                // The strict comparison leaves a tie with the list created first.
                if (best < 0 || lists[i].entries > lists[best].entries) best = static_cast<int>(i);
            }
            if (best < 0 || lists[best].entries <= keep_) break;
            List& l = lists[best];
            for (int threshold = 1; l.entries > keep_; threshold++) {
                if (released >= goal_) goto done;
                size_t i = 0;
                while (i < l.items.size() && l.entries > keep_ && released < goal_) {
                    Row& r = l.items[i];
                    bool isProtected =
                        best == protectList && protect != nullptr && r.text == *protect;
                    if (r.count <= threshold && !isProtected) {
                        // An item goes together with its sub-list: with three sub-items it
                        // releases 4 * 256 = 1024 bytes.
                        int64_t bytes = kCharge * static_cast<int64_t>(1 + r.sub.size());
                        released += bytes;
                        current -= bytes;
                        dropLog.push_back(std::to_string(best) + ":" + r.text);
                        // The next row slides into place i, so i advances only when a row is kept.
                        l.items.erase(l.items.begin() + i);
                        l.entries--;
                        l.dropped++;
                    } else {
                        i++;
                    }
                }
            }
            if (released >= goal_) break;
        }
    done:
        freed += released;
    }
    int keep_;
    int64_t goal_;
    int64_t cap_;
};

TEST_F(SmartMemoryTest, ReclaimMatchesTheChainWalkModel) {
    struct Setting {
        // The goals, these and the later 200 KB, stay well below the 500 KB in use when a reclaim
        // starts, so even with keep 0 the goal is met before the lists run empty.
        int keep, reclaimKb, capKb;
    } settings[] = {{50, 2, 500}, {300, 8, 500}, {0, 3, 500}};
    for (const Setting& st : settings) {
        // The fixture runs these only once per test, while each setting needs empty lists and zero
        // counters.
        TearDown();
        SetUp();
        ReportRequest request = MakeRequest(st.keep, st.reclaimKb, st.capKb);
        SmartMemoryInit(&request);
        MakeLists(3);
        Model model(st.keep, st.reclaimKb, st.capKb);
        model.lists.resize(3);
        // Must agree with the last argument of AddItem below, which is true for list 1 only.
        model.lists[1].noCase = 1;
        // A fixed seed per setting, so that a failing run can be repeated.
        std::mt19937 rng(7 + st.keep);
        // Skewed picks, so that counts vary and later passes have work.
        std::geometric_distribution<int> pick(0.0006);
        std::geometric_distribution<int> pickRef(0.2);
        for (int n = 0; n < 14000; n++) {
            if (n == 10000) {
                // Large reclaims from then on: later passes, with a higher
                // threshold, get their turn.
                request = MakeRequest(st.keep, 200, st.capKb);
                // Only the goal changes; counters and lists carry on, as the totals compared at
                // the end include the adds before this point.
                SmartMemoryInit(&request);
                model.Set(st.keep, 200, st.capKb);
            }
            int li = static_cast<int>(rng() % 3);
            // List 1 gets both "/U" and "/u", which must count as one item there and keep the
            // spelling that came first.
            std::string text = Text(li == 1 && (rng() & 1) ? "/U" : "/u", pick(rng) % 6000);
            std::string sub = li == 0 && (rng() % 4 == 0) ? Text("ref", pickRef(rng) % 50) : "";
            AddItem(&lists[li], infos[li], text.c_str(), sub.empty() ? nullptr : sub.c_str(),
                    nullptr, li == 1);
            int64_t freedBefore = model.freed;
            model.Add(li, text, sub);
            if (model.freed != freedBefore) {
                // After every reclaim the lists must be the model's.
                for (int k = 0; k < 3; k++) {
                    ASSERT_TRUE(SameAs(lists[k], model.lists[k].items))
                        << "list " << k << " after add " << n << " keep " << st.keep;
                }
            }
        }
        ASSERT_GT(model.dropLog.size(), 100u) << "the run must reclaim";
        for (int li = 0; li < 3; li++) {
            // Also covers the adds made since the last reclaim, which the loop did not compare.
            ASSERT_EQ(Rows(lists[li]), model.lists[li].items)
                << "list " << li << " keep " << st.keep;
            EXPECT_EQ(infos[li]->entries, model.lists[li].entries);
            EXPECT_EQ(infos[li]->dropped, model.lists[li].dropped);
        }
        EXPECT_EQ(SmartMemoryCurrentBytes(), model.current);
        EXPECT_EQ(SmartMemoryTotalBytesAllocated(), model.total);
        EXPECT_EQ(SmartMemoryMaximumBytes(), model.maximum);
        EXPECT_EQ(SmartMemoryTotalBytesFreed(), model.freed);
    }
}

}  // namespace
}  // namespace tw
