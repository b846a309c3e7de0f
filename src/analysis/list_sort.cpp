// Sorting a counting list for its table: by count, highest first, the whole
// chain or only the rows the table shows, on one thread or several.
#include "analysis/list_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "analysis/list_slot_table_shared.h"
#include "analysis/list_text_key.h"
#include "common/run_parts.h"

namespace tw {

static CountItem* MergeByCount(CountItem* a, CountItem* b);
static CountItem* SortUnordered(CountItem* first, int64_t rows, int parts = 1);
static CountItem* SortHeadOnParts(CountItem* first, size_t rows, int parts);

int64_t ListHeadRows(const HeadRows& head, int64_t items) {
    // A share of the distinct items, counted before any row is cut.
    if (head.top == 0) return -1;
    return head.percent ? items * head.top / 100 : head.top;
}

CountItem* SortList(CountItem* first) {
    if (first == nullptr) return nullptr;
    if (!IndexInTextOrder(first->index)) return SortUnordered(first, -1);
    CountListIndex* index = first->index;
    first->index = nullptr;
    // A stable sort by count of the reversed chain leaves equal counts in
    // the reverse of their previous order, which is the order a selection
    // that picks the last of the highest each time gives.
    CountItem* reversed = nullptr;
    while (first != nullptr) {
        CountItem* next = first->next;
        first->next = reversed;
        reversed = first;
        first = next;
    }
    // Bottom-up merge sort: bins[i] holds a sorted run of 2^i items, the
    // higher bins holding the earlier items.
    CountItem* bins[64] = {};
    while (reversed != nullptr) {
        CountItem* carry = reversed;
        reversed = reversed->next;
        carry->next = nullptr;
        int i = 0;
        while (bins[i] != nullptr) {
            carry = MergeByCount(bins[i], carry);
            bins[i] = nullptr;
            i++;
        }
        bins[i] = carry;
    }
    CountItem* sorted = nullptr;
    for (CountItem* bin : bins) {
        if (bin != nullptr) sorted = MergeByCount(bin, sorted);
    }
    sorted->index = index;
    return sorted;
}

CountItem* SortListHeadOnThreads(CountItem* first, int64_t rows, int parts) {
    if (first == nullptr || rows <= 0 || IndexInTextOrder(first->index))
        return SortListHead(first, rows);
    return SortUnordered(first, rows, parts);
}

CountItem* SortListHead(CountItem* first, int64_t rows) {
    if (first == nullptr || rows == 0) return first;
    if (rows < 0 || !IndexInTextOrder(first->index)) {
        return rows < 0 ? SortList(first) : SortUnordered(first, rows);
    }
    // Each item's count and place in one walk; SortList's order is count
    // first, then the later place first.
    std::vector<CountItem*> items;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    for (CountItem* it = first; it != nullptr; it = it->next) {
        keys.emplace_back(it->count, static_cast<uint32_t>(items.size()));
        items.push_back(it);
    }
    if (static_cast<uint64_t>(rows) >= items.size()) return SortList(first);
    size_t chosen = static_cast<size_t>(rows);
    std::partial_sort(
        keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(chosen), keys.end(),
        [](const std::pair<int32_t, uint32_t>& a, const std::pair<int32_t, uint32_t>& b) {
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        });
    std::vector<char> taken(items.size(), 0);
    for (size_t j = 0; j < chosen; j++) taken[keys[j].second] = 1;
    // The rest keep their chain; only the links around a taken item change.
    CountItem* rest = nullptr;
    CountItem* lastKept = nullptr;
    for (size_t i = 0; i < items.size(); i++) {
        if (taken[i]) continue;
        if (i == 0 || taken[i - 1]) {
            if (lastKept == nullptr)
                rest = items[i];
            else
                lastKept->next = items[i];
        }
        lastKept = items[i];
    }
    if (lastKept != nullptr) lastKept->next = nullptr;
    CountListIndex* index = first->index;
    first->index = nullptr;
    for (size_t j = 0; j + 1 < chosen; j++) items[keys[j].second]->next = items[keys[j + 1].second];
    items[keys[chosen - 1].second]->next = rest;
    CountItem* head = items[keys[0].second];
    head->index = index;
    return head;
}

int ListIsUnordered(const CountItem* first) {
    return first != nullptr && !IndexInTextOrder(first->index);
}

bool CountedBefore(int32_t countA, const CountItem* a, int32_t countB, const CountItem* b,
                   int noCase) {
    if (countA != countB) return countA > countB;
    return CompareText(a->text, b->text, noCase) > 0;
}

// SortList and SortListHead for a chain in no particular order: the order
// they give a chain in text order is by count, highest first, and then by
// text, highest first, so that is the key here; texts are distinct under
// the list's comparison, so the order is the same whatever the chain's.
static CountItem* SortUnordered(CountItem* first, int64_t rows, int parts) {
    CountListIndex* index = first->index;
    // Sorted as far already (SortListsAhead): the same order again.
    const uint64_t wanted = rows < 0 ? UINT64_MAX : static_cast<uint64_t>(rows);
    if (IndexSortedRows(index) >= wanted) return first;
    // A large list that shows a few rows is gathered and linked on threads.
    constexpr uint32_t kItemsWorthParts = 65536;
    if (parts > 1 && rows >= 0 && IndexItems(index) >= kItemsWorthParts &&
        static_cast<uint64_t>(rows) * static_cast<uint64_t>(parts) * 4 <= IndexItems(index))
        return SortHeadOnParts(first, static_cast<size_t>(rows), parts);
    first->index = nullptr;
    const int noCase = IndexNoCase(index);
    std::vector<std::pair<int32_t, CountItem*>> keys;
    keys.reserve(IndexItems(index));
    IndexGatherCounts(index, &keys);
    auto before = [noCase](const std::pair<int32_t, CountItem*>& a,
                           const std::pair<int32_t, CountItem*>& b) {
        return CountedBefore(a.first, a.second, b.first, b.second, noCase);
    };
    if (rows < 0 || static_cast<uint64_t>(rows) >= keys.size()) {
        std::sort(keys.begin(), keys.end(), before);
    } else {
        std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(rows),
                          keys.end(), before);
    }
    int64_t total = 0;
    for (size_t i = 0; i + 1 < keys.size(); i++) {
        keys[i].second->next = keys[i + 1].second;
        total += keys[i].first;
    }
    keys.back().second->next = nullptr;
    total += keys.back().first;
    CountItem* head = keys.front().second;
    head->index = index;
    IndexSetSortedRows(index, wanted >= keys.size() ? UINT64_MAX : wanted, total);
    return head;
}

// SortUnordered of the first rows rows on parts threads: each takes a range
// of the table's slots, gathers its items and finds its own first rows; the
// first rows of them all are the list's, in the same order, as the order is
// total. Each part then links the rest of its items, and the chains follow
// the rows in part order.
static CountItem* SortHeadOnParts(CountItem* first, size_t rows, int parts) {
    CountListIndex* index = first->index;
    first->index = nullptr;
    const int noCase = IndexNoCase(index);
    using Key = std::pair<int32_t, CountItem*>;
    auto before = [noCase](const Key& a, const Key& b) {
        return CountedBefore(a.first, a.second, b.first, b.second, noCase);
    };
    struct Part {
        std::vector<Key> keys;  // its own first rows at the front, in order
        size_t shown = 0;       // of them, rows of the list
        int64_t total = 0;      // of its counts
        CountItem* head = nullptr;
        CountItem* tail = nullptr;
    };
    std::vector<Part> results(static_cast<size_t>(parts));
    const uint32_t slots = IndexSlotCount(index);
    RunParts(parts, [&results, &before, index, slots, rows, parts](int p) {
        Part& part = results[static_cast<size_t>(p)];
        IndexGatherCountsOf(index, PartStart(slots, p, parts), PartStart(slots, p + 1, parts),
                            &part.keys);
        for (const Key& key : part.keys) part.total += key.first;
        size_t top = rows < part.keys.size() ? rows : part.keys.size();
        std::partial_sort(part.keys.begin(), part.keys.begin() + static_cast<std::ptrdiff_t>(top),
                          part.keys.end(), before);
    });
    std::vector<std::pair<Key, size_t>> candidates;
    for (size_t p = 0; p < results.size(); p++) {
        const std::vector<Key>& keys = results[p].keys;
        for (size_t k = 0; k < rows && k < keys.size(); k++) candidates.emplace_back(keys[k], p);
    }
    std::sort(candidates.begin(), candidates.end(),
              [&before](const std::pair<Key, size_t>& a, const std::pair<Key, size_t>& b) {
                  return before(a.first, b.first);
              });
    if (candidates.size() > rows) candidates.resize(rows);
    for (const auto& candidate : candidates) results[candidate.second].shown++;
    RunParts(parts, [&results](int p) {
        Part& part = results[static_cast<size_t>(p)];
        for (size_t k = part.shown; k < part.keys.size(); k++) {
            CountItem* item = part.keys[k].second;
            if (part.tail == nullptr) {
                part.head = item;
            } else {
                part.tail->next = item;
            }
            part.tail = item;
        }
    });
    CountItem* head = nullptr;
    CountItem** tail = &head;
    for (const auto& candidate : candidates) {
        *tail = candidate.first.second;
        tail = &(*tail)->next;
    }
    for (Part& part : results) {
        if (part.head == nullptr) continue;
        *tail = part.head;
        tail = &part.tail->next;
    }
    *tail = nullptr;
    head->index = index;
    int64_t total = 0;
    for (const Part& part : results) total += part.total;
    IndexSetSortedRows(index, rows >= IndexItems(index) ? UINT64_MAX : rows, total);
    return head;
}

// Stable merge by descending count: on equal counts the items of a, which
// came first, stay first.
static CountItem* MergeByCount(CountItem* a, CountItem* b) {
    CountItem* head = nullptr;
    CountItem** tail = &head;
    while (a != nullptr && b != nullptr) {
        if (b->count > a->count) {
            *tail = b;
            b = b->next;
        } else {
            *tail = a;
            a = a->next;
        }
        tail = &(*tail)->next;
    }
    *tail = a != nullptr ? a : b;
    return head;
}

}  // namespace tw
