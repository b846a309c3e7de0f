#include "analysis/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/list_for_tests.h"
#include "analysis/smart_memory.h"

namespace tw {
namespace {

using Row = std::pair<std::string, int>;

std::vector<Row> Rows(const CountItem* first) {
    std::vector<Row> rows;
    for (const CountItem* it = first; it != nullptr; it = it->next)
        rows.emplace_back(it->text, it->count);
    return rows;
}

// Two registry lists of the same texts, counted alike: one to sort the
// usual way, one the way under test.
struct TwinLists {
    TwinLists(const char* a, const char* b, const std::vector<std::string>& texts, int noCase) {
        InitGlobalList(&first, &firstInfo, a);
        InitGlobalList(&second, &secondInfo, b);
        for (const std::string& t : texts) {
            AddItem(&first, firstInfo, t.c_str(), nullptr, nullptr, noCase);
            AddItem(&second, secondInfo, t.c_str(), nullptr, nullptr, noCase);
        }
    }
    CountList first = nullptr;
    CountList second = nullptr;
    CountListInfo* firstInfo = nullptr;
    CountListInfo* secondInfo = nullptr;
};

class ListTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ListReset();
        SmartMemoryReset();
        InitGlobalList(&list, &info, "Top URLs");
    }
    void TearDown() override {
        destroy(list);
        DestroyListRegistry();
        SmartMemoryReset();
    }
    void Add(const char* text, const char* sub = nullptr, int noCase = 0) {
        AddItem(&list, info, text, sub, nullptr, noCase);
    }
    CountList list = nullptr;
    CountListInfo* info = nullptr;
};

TEST_F(ListTest, RegistryInCreationOrder) {
    CountList second = nullptr;
    CountListInfo* secondInfo = nullptr;
    InitGlobalList(&second, &secondInfo, std::string(300, 'n').c_str());
    EXPECT_EQ(FirstListInfo(), info);
    EXPECT_EQ(LastListInfo(), secondInfo);
    EXPECT_EQ(info->next, secondInfo);
    EXPECT_EQ(info->head, &list);
    EXPECT_STREQ(info->name, "Top URLs");
    EXPECT_EQ(strlen(secondInfo->name), size_t{kFieldSize - 1});
    EXPECT_EQ(secondInfo->entries, 0);
    EXPECT_EQ(secondInfo->dropped, 0);
    // Clearing forgets the records; a new list starts a new registry.
    ClearListRegistry();
    CountList third = nullptr;
    CountListInfo* thirdInfo = nullptr;
    InitGlobalList(&third, &thirdInfo, "Browsers");
    EXPECT_EQ(FirstListInfo(), thirdInfo);
    EXPECT_EQ(LastListInfo(), thirdInfo);
    // The records set aside by the clearing are released by ListReset, the
    // registry's own as well (the leak checker of the sanitizer build sees
    // a record that is not).
    ListReset();
    EXPECT_EQ(FirstListInfo(), nullptr);
    EXPECT_EQ(LastListInfo(), nullptr);
    info = nullptr;
}

TEST_F(ListTest, AddCountsInTextOrderAndSortsByCount) {
    Add("/a");
    Add("/b");
    Add("/a");
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"/a", 2}, {"/b", 1}}));
    list = SortList(list);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"/a", 2}, {"/b", 1}}));

    CountList ties = nullptr;
    CountListInfo* tiesInfo = nullptr;
    InitGlobalList(&ties, &tiesInfo, "Ties");
    AddItem(&ties, tiesInfo, "/b", nullptr, nullptr, 0);
    AddItem(&ties, tiesInfo, "/a", nullptr, nullptr, 0);
    ties = SortList(ties);
    EXPECT_EQ(Rows(ties), (std::vector<Row>{{"/b", 1}, {"/a", 1}}));
    destroy(ties);
}

TEST_F(ListTest, NoCaseListKeepsFirstSpelling) {
    Add("/index.html", nullptr, 1);
    Add("/Index.html", nullptr, 1);
    Add("/INDEX.HTML", nullptr, 1);
    Add("/B", nullptr, 1);
    Add("/a", nullptr, 1);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"/a", 1}, {"/B", 1}, {"/index.html", 3}}));
}

TEST_F(ListTest, CaseSensitiveOrderIsByteOrder) {
    const char* texts[] = {"b", "B", "_", "a", "\xe9", "A", "ab"};
    for (const char* t : texts) Add(t);
    EXPECT_EQ(Rows(list),
              (std::vector<Row>{
                  {"A", 1}, {"B", 1}, {"_", 1}, {"a", 1}, {"ab", 1}, {"b", 1}, {"\xe9", 1}}));
}

TEST_F(ListTest, EmptyAndMissingTextsAndSubTexts) {
    Add(nullptr);
    Add("");
    AddItem(nullptr, info, "/x", nullptr, nullptr, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ListLength(list), 0);
    EXPECT_EQ(TotalList(list), 0);
    EXPECT_EQ(SortList(nullptr), nullptr);
    Add("/x", "");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->subList, nullptr);
    EXPECT_EQ(list->count, 1);
}

TEST_F(ListTest, SubListsCountReferrersPerItem) {
    Add("/missing", "http://a.example/");
    Add("/missing", "http://b.example/");
    Add("/missing", "http://a.example/");
    Add("/gone", "http://a.example/");
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"/gone", 1}, {"/missing", 3}}));
    const CountItem* missing = list->next;
    EXPECT_EQ(Rows(missing->subList),
              (std::vector<Row>{{"http://a.example/", 2}, {"http://b.example/", 1}}));
    EXPECT_EQ(Rows(list->subList), (std::vector<Row>{{"http://a.example/", 1}}));
    // Sub-list items never count as entries of the list.
    EXPECT_EQ(info->entries, 2);
    EXPECT_EQ(SmartMemoryCurrentBytes(), 5 * kCountItemCharge);
    EXPECT_EQ(ListLength(list), 2);
    EXPECT_EQ(TotalList(list), 4);
}

TEST_F(ListTest, LongTextsAreCutBeforeComparing) {
    std::string base(kFieldSize - 1, 'u');
    Add((base + "one").c_str());
    Add((base + "two").c_str());
    Add(base.c_str());
    EXPECT_EQ(Rows(list), (std::vector<Row>{{base, 3}}));
    std::string almost(kFieldSize - 2, 'u');
    Add(almost.c_str());
    EXPECT_EQ(ListLength(list), 2);
}

TEST_F(ListTest, MoveItem) {
    for (const char* t : {"a", "b", "c", "d"}) Add(t);
    list = MoveItem(list, "c", "");
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"c", 1}, {"a", 1}, {"b", 1}, {"d", 1}}));
    list = MoveItem(list, "a", "d");
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"c", 1}, {"b", 1}, {"d", 1}, {"a", 1}}));
    list = MoveItem(list, "c", "b");  // already first: unchanged
    list = MoveItem(list, "zz", "");
    list = MoveItem(list, "b", "zz");
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"c", 1}, {"b", 1}, {"d", 1}, {"a", 1}}));
    // The index follows the new first item: existing texts are still found.
    for (const char* t : {"a", "b", "c", "d", "e"}) Add(t);
    EXPECT_EQ(ListLength(list), 5);
    EXPECT_EQ(TotalList(list), 9);
}

// Under a cap far above what the lists take, so that nothing is reclaimed
// but the lists keep their chains in text order as a cap needs.
void KeepTextOrder() {
    ReportRequest request;
    memset(&request, 0, sizeof request);
    request.smartMemoryEnabled = 1;
    request.smartMemoryKeepEntries = 100;
    request.smartMemoryReclaimSize = 100;
    request.smartMemoryMaxMemoryToAllocate = 4000000;
    SmartMemoryInit(&request);
}

// The chain order of a linear walk (kept under a cap; without one the
// chain holds the same rows in no particular order), the sort by a
// selection that picks the last of the highest each time, and the index
// against both, over many random texts.
TEST_F(ListTest, MatchesLinearWalkAndSelectionSort) {
    for (int mode = 0; mode < 4; mode++) {
        const int noCase = mode & 1;
        const bool capped = mode >= 2;
        SmartMemoryReset();
        if (capped) KeepTextOrder();
        CountList l = nullptr;
        CountListInfo* li = nullptr;
        InitGlobalList(&l, &li, "random");
        std::vector<Row> model;  // the chain as the linear walk keeps it
        auto less = [noCase](const std::string& a, const std::string& b) {
            size_t n = std::min(a.size(), b.size());
            for (size_t i = 0; i <= n; i++) {
                int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
                int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
                if (noCase && x >= 'A' && x <= 'Z') x += 32;
                if (noCase && y >= 'A' && y <= 'Z') y += 32;
                if (x != y) return x < y;
            }
            return false;
        };
        std::mt19937 rng(42 + noCase);
        // The bytes next to the letters and their copies above 127 catch a
        // fold or hash that treats them as letters.
        const char alphabet[] = "aAbB/_zZ@[`{\xc1\xe1";
        for (int n = 0; n < 6000; n++) {
            // Some texts span whole words, in spellings that differ in case;
            // the lengths fall on both sides of word ends, where a key longer
            // than an item (each sized to its text) must not be read past.
            static const char* prefixes[] = {"", "/docs/archive/", "/DOCS/Archive/",
                                             "/Docs/ARCHIVE/"};
            std::string text = prefixes[rng() % 4];
            int len = 1 + static_cast<int>(rng() % (rng() % 2 ? 3 : 10));
            for (int i = 0; i < len; i++) text += alphabet[rng() % (sizeof alphabet - 1)];
            AddItem(&l, li, text.c_str(), nullptr, nullptr, noCase);
            size_t at = 0;
            while (at < model.size() && less(model[at].first, text)) at++;
            if (at < model.size() && !less(text, model[at].first)) {
                model[at].second++;
            } else {
                model.insert(model.begin() + at, Row{text, 1});
            }
        }
        if (capped) {
            ASSERT_EQ(Rows(l), model) << "noCase " << noCase;
        } else {
            // The spellings kept are compared too: a sort by folded text
            // would put the rows in model order, so sort both by bytes.
            std::vector<Row> rows = Rows(l);
            std::vector<Row> expected = model;
            std::sort(rows.begin(), rows.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(rows, expected) << "noCase " << noCase;
        }

        // Selection: the highest count of the rest, the last of equals.
        for (size_t placed = 0; placed < model.size(); placed++) {
            size_t pick = placed;
            for (size_t j = placed; j < model.size(); j++) {
                if (model[j].second >= model[pick].second) pick = j;
            }
            std::rotate(model.begin() + placed, model.begin() + pick, model.begin() + pick + 1);
        }
        l = SortList(l);
        ASSERT_EQ(Rows(l), model) << "mode " << mode;
        EXPECT_EQ(ListLength(l), static_cast<int32_t>(model.size()));

        // After the sort the index still finds every text.
        int32_t before = TotalList(l);
        for (const Row& r : model) AddItem(&l, li, r.first.c_str(), nullptr, nullptr, noCase);
        EXPECT_EQ(ListLength(l), static_cast<int32_t>(model.size()));
        EXPECT_EQ(TotalList(l), before + static_cast<int32_t>(model.size()));
        destroy(l);
    }
}

// A list's hits split at any point between two lists, the earlier share
// merged with the later one, give the list that one run over all of them
// gives: texts, spellings, counts, order, sub-lists and the accounting.
TEST_F(ListTest, MergeOfTwoSharesEqualsOneRun) {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::string>> hits;
    const char* const spellings[] = {"/Page", "/page", "/PAGE"};
    for (int i = 0; i < 400; i++) {
        std::string text = spellings[rng() % 3] + std::to_string(rng() % 60);
        std::string sub = "http://r" + std::to_string(rng() % 25) + ".example/";
        hits.emplace_back(text, rng() % 4 == 0 ? "" : sub);
    }
    using Tree = std::vector<std::pair<Row, std::vector<Row>>>;
    auto treeOf = [](const CountItem* first) {
        Tree tree;
        for (const CountItem* it = first; it != nullptr; it = it->next)
            tree.emplace_back(Row(it->text, it->count), Rows(it->subList));
        return tree;
    };
    // Without a cap the chains are in no particular order: compared sorted.
    auto sortedTree = [](Tree tree) {
        for (auto& row : tree) std::sort(row.second.begin(), row.second.end());
        std::sort(tree.begin(), tree.end());
        return tree;
    };
    for (int mode = 0; mode < 4; mode++) {
        const int noCase = mode & 1;
        const bool capped = mode >= 2;
        for (size_t cut : {size_t{0}, size_t{1}, size_t{37}, size_t{200}, hits.size()}) {
            ListReset();
            SmartMemoryReset();
            if (capped) KeepTextOrder();
            CountList one = nullptr;
            CountListInfo* oneInfo = nullptr;
            InitGlobalList(&one, &oneInfo, "one");
            for (const auto& h : hits)
                AddItem(&one, oneInfo, h.first.c_str(), h.second.c_str(), nullptr, noCase);
            int64_t oneBytes = SmartMemoryTotalBytesAllocated();
            int32_t oneEntries = oneInfo->entries;

            SmartMemoryReset();
            if (capped) KeepTextOrder();
            CountList first = nullptr;
            CountListInfo* firstInfo = nullptr;
            InitGlobalList(&first, &firstInfo, "first");
            CountList later = nullptr;
            CountListInfo* laterInfo = nullptr;
            InitLocalList(&later, &laterInfo, "later");
            for (size_t i = 0; i < hits.size(); i++) {
                CountList* into = i < cut ? &first : &later;
                AddItem(into, i < cut ? firstInfo : laterInfo, hits[i].first.c_str(),
                        hits[i].second.c_str(), nullptr, noCase);
            }
            // Only the registry list is charged before the merge.
            int64_t firstItems = 0;
            for (const CountItem* it = first; it != nullptr; it = it->next)
                firstItems += 1 + ListLength(it->subList);
            EXPECT_EQ(SmartMemoryTotalBytesAllocated(), firstItems * kCountItemCharge) << cut;
            ListMerge(&first, firstInfo, &later, laterInfo, noCase);
            EXPECT_EQ(later, nullptr);
            if (capped) {
                EXPECT_EQ(treeOf(first), treeOf(one)) << "noCase " << noCase << " cut " << cut;
            } else {
                EXPECT_EQ(sortedTree(treeOf(first)), sortedTree(treeOf(one)))
                    << "noCase " << noCase << " cut " << cut;
            }
            EXPECT_EQ(SmartMemoryTotalBytesAllocated(), oneBytes) << cut;
            EXPECT_EQ(SmartMemoryCurrentBytes(), oneBytes) << cut;
            EXPECT_EQ(firstInfo->entries, oneEntries) << cut;
            EXPECT_EQ(firstInfo->deepItems, oneInfo->deepItems) << cut;
            // The merged list goes on counting like any other.
            AddItem(&first, firstInfo, "/page1", nullptr, nullptr, noCase);
            AddItem(&one, oneInfo, "/page1", nullptr, nullptr, noCase);
            first = SortList(first);
            one = SortList(one);
            for (CountItem* it = first; it != nullptr; it = it->next)
                it->subList = SortList(it->subList);
            for (CountItem* it = one; it != nullptr; it = it->next)
                it->subList = SortList(it->subList);
            EXPECT_EQ(treeOf(first), treeOf(one)) << "mode " << mode << " cut " << cut;
            destroy(first);
            destroy(one);
            free(laterInfo);
        }
    }
}

// The head that a top-N table shows is SortList's, whatever the rest.
TEST_F(ListTest, SortListHeadOrdersTheRowsShownAsSortListDoes) {
    std::mt19937 rng(11);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; i++) texts.push_back("/t" + std::to_string(rng() % 700));
    for (int64_t rows : {int64_t{1}, int64_t{5}, int64_t{40}, int64_t{699}, int64_t{700},
                         int64_t{5000}, int64_t{-1}, int64_t{0}}) {
        for (bool capped : {false, true}) {
            SmartMemoryReset();
            if (capped) KeepTextOrder();
            TwinLists twins("whole", "head", texts, 0);
            CountList whole = twins.first;
            CountList head = twins.second;
            std::vector<Row> before = Rows(head);
            whole = SortList(whole);
            head = SortListHead(head, rows);
            std::vector<Row> sorted = Rows(whole);
            std::vector<Row> got = Rows(head);
            size_t shown = rows < 0 ? sorted.size() : std::min(sorted.size(), size_t(rows));
            ASSERT_EQ(got.size(), sorted.size()) << rows;
            EXPECT_TRUE(std::equal(sorted.begin(), sorted.begin() + shown, got.begin()))
                << rows << (capped ? " capped" : "");
            if (rows == 0) {
                EXPECT_EQ(got, before);
            }
            std::sort(got.begin(), got.end());
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(got, sorted) << "every item is still in the chain, rows " << rows;
            EXPECT_EQ(ListLength(head), static_cast<int32_t>(sorted.size()));
            destroy(whole);
            destroy(head);
        }
    }
}

// A list large enough for its head to be sorted on threads: the same rows
// in the same order as one thread gives, ties in count among them (each
// part of the table finds its own first rows), and every item still in the
// chain once.
TEST_F(ListTest, HeadSortedOnThreadsIsTheOneThreadHead) {
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    for (int i = 0; i < 160000; i++) texts.push_back("/u" + std::to_string(rng() % 90000));
    for (int64_t rows : {int64_t{1}, int64_t{10}, int64_t{25}, int64_t{3000}}) {
        SmartMemoryReset();
        TwinLists twins("one", "many", texts, 1);
        CountList one = twins.first;
        CountList many = twins.second;
        ASSERT_TRUE(ListIsUnordered(many));
        one = SortListHead(one, rows);
        many = SortListHeadOnThreads(many, rows, 4);
        std::vector<Row> expected = Rows(one);
        std::vector<Row> got = Rows(many);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + rows, got.begin())) << rows;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "every item is still in the chain, rows " << rows;
        // Sorted as far: a table asking for those rows again finds them.
        EXPECT_EQ(SortListHead(many, rows), many);
        // The total the sort noted holds until the list changes: a new
        // text, or a hit of a known one.
        EXPECT_EQ(TotalList(many), 160000) << rows;
        AddItem(&many, twins.secondInfo, "/fresh", nullptr, nullptr, 1);
        EXPECT_EQ(TotalList(many), 160001) << rows;
        many = SortListHeadOnThreads(many, rows, 4);
        AddItem(&many, twins.secondInfo, texts[0].c_str(), nullptr, nullptr, 1);
        EXPECT_EQ(TotalList(many), 160002) << rows;
        destroy(one);
        destroy(many);
    }
}

// A list sorted as far as a table shows it is not sorted again for the
// same rows, but a hit or a merge after it puts it back in question.
TEST_F(ListTest, SortedHeadLastsUntilTheListChanges) {
    auto fill = [](CountList* l, CountListInfo* li) {
        for (int i = 0; i < 200; i++) {
            std::string text = "/p" + std::to_string(i);
            for (int k = 0; k <= i % 7; k++) AddItem(l, li, text.c_str(), nullptr, nullptr, 0);
        }
    };
    CountList other = nullptr;
    CountListInfo* otherInfo = nullptr;
    InitGlobalList(&other, &otherInfo, "other");
    fill(&list, info);
    fill(&other, otherInfo);
    list = SortListHead(list, 5);
    std::vector<Row> head = Rows(list);
    head.resize(5);
    EXPECT_EQ(head[0], Row("/p97", 7));
    list = SortListHead(list, 3);
    std::vector<Row> again = Rows(list);
    again.resize(5);
    EXPECT_EQ(again, head);
    const int32_t total = TotalList(list);
    // "/p0", counted once so far, becomes the most counted text.
    for (int k = 0; k < 10; k++) Add("/p0");
    EXPECT_EQ(TotalList(list), total + 10);
    list = SortListHead(list, 5);
    EXPECT_EQ(Rows(list)[0], Row("/p0", 11));
    EXPECT_EQ(TotalList(list), total + 10);
    for (int k = 0; k < 10; k++) AddItem(&other, otherInfo, "/p0", nullptr, nullptr, 0);
    list = SortList(list);
    other = SortList(other);
    EXPECT_EQ(Rows(list), Rows(other));
    destroy(other);
}

}  // namespace
}  // namespace tw
