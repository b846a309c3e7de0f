// Counting lists: adding texts, merging a thread's lists, sorting the
// chain for a report, and releasing it. The index that finds a text lives
// in analysis/list_index, the registry and the memory cap's allocation in
// analysis/list_registry and analysis/reclaim.
#include "analysis/list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "analysis/list_index.h"
#include "analysis/smart_memory.h"
#include "common/alloc.h"
#include "common/run_parts.h"

namespace tw {

static CountItem* MergeByCount(CountItem* a, CountItem* b);
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent);
// The items a merge found in both lists: src's copies, chained by next
// from first to last. They are released with the lists left for the end
// of the process: released during the merge, they took a lock of the
// allocator of the thread that made each, and their memory would not be
// asked for again in that run.
struct Grave {
    CountItem* first = nullptr;
    CountItem* last = nullptr;
};
static void Bury(Grave* grave, CountItem* item);
static void KeepGrave(const Grave& grave);
// What one thread of a merge on threads found: the texts new to dst (first
// copies, in no order) and the copies it counted into dst's items.
struct MergePart {
    std::vector<CountItem*> fresh;
    size_t put = 0;  // fresh items put into the table beside the other parts
    int64_t released = 0;
    Grave grave;
};
// What one thread of a merge in groups found: every item of its groups
// with its hash, for dst's table, the chain of the texts new to dst, and
// the copies it counted into dst's items. When the merge sorts the head:
// the chain of every item of its groups instead, and its own first rows so
// far (a heap, its last row on top), each with the item linked before it.
struct GroupPart {
    struct Row {
        int32_t count;
        CountItem* item;
        CountItem* before;
        size_t place;  // in the part's chain, which is in placed's order
    };
    HashedItems placed;
    CountItem* freshHead = nullptr;
    CountItem* freshTail = nullptr;
    int64_t released = 0;
    Grave grave;
    CountItem* head = nullptr;
    CountItem* tail = nullptr;
    std::vector<Row> firsts;
};
static int64_t LinkFresh(CountList* dst, std::vector<MergePart>* results, int noCase, int parts);
static void PlaceInTable(CountItem* dst, std::vector<GroupPart>* results, int parts);
static void LinkSortedHead(CountList* dst, std::vector<GroupPart>* results, size_t rows,
                           int noCase);
static bool RowBefore(const GroupPart::Row& a, const GroupPart::Row& b, int noCase);
static bool CountedBefore(int32_t countA, const CountItem* a, int32_t countB, const CountItem* b,
                          int noCase);
// 2^kGroupBits groups of a merge of many lists: a group's table of a few
// thousand items stays in a core's cache, and the items are placed into
// few enough groups for the writes to stay in the cache too (1024 groups
// were slower).
constexpr int kGroupBits = 8;
constexpr uint32_t kGroups = 1u << kGroupBits;
struct ListGroups {
    std::vector<CountItem*, BigBlockAllocator<CountItem*>> items;
    std::vector<uint32_t> start;  // items of group g: start[g] to start[g + 1] - 1
};
static void PlaceInGroups(CountItem* head, int noCase, ListGroups* list);

static int64_t MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                          CountItem* parent, int64_t srcItems, Grave* grave);
static int64_t MergeByLookUp(CountList* dst, CountListInfo* dstInfo, CountItem* b, int noCase,
                             CountItem* parent, Grave* grave);
static int64_t AbsorbCopy(CountItem* known, CountItem* copy, CountListInfo* dstInfo, int noCase,
                          Grave* grave);
static CountItem* SortUnordered(CountItem* first, int64_t rows, int parts = 1);
static CountItem* SortHeadOnParts(CountItem* first, size_t rows, int parts);

static CountItem* AddText(CountList* list, CountListInfo* info, const char* text, size_t len,
                          uint32_t hash, const char* subText, CountItem* parent, int noCase);

void AddItem(CountList* list, CountListInfo* info, const char* text, const char* subText,
             CountItem* parent, int noCase) {
    if (list == nullptr || text == nullptr || text[0] == '\0') return;
    if (subText != nullptr && subText[0] == '\0') subText = nullptr;
    // A longer text is counted as its first 243 characters; 0: not
    // computed, a list hashes a text only once it has a table.
    AddText(list, info, text, strnlen(text, kFieldSize - 1), 0, subText, parent, noCase);
}

uint32_t ListPrefetch(const CountItem* first, const char* text, size_t len) {
    if (first == nullptr || text == nullptr || len == 0) return 0;
    return IndexHashAhead(first, text, len < kFieldSize - 1 ? len : kFieldSize - 1);
}

void ListPrefetchItem(const CountItem* first, uint32_t hash) {
    if (first != nullptr) IndexPrefetchItem(first, hash);
}

const CountItem* AddTextOfLength(CountList* list, CountListInfo* info, const char* text, size_t len,
                                 uint32_t hash, int noCase) {
    if (list == nullptr || text == nullptr || len == 0) return nullptr;
    return AddText(list, info, text, len < kFieldSize - 1 ? len : kFieldSize - 1, hash, nullptr,
                   nullptr, noCase);
}

static CountItem* AddText(CountList* list, CountListInfo* info, const char* text, size_t len,
                          uint32_t hash, const char* subText, CountItem* parent, int noCase) {
    CountItem* item = *list != nullptr ? IndexFind(*list, text, len, noCase, &hash) : nullptr;
    if (item != nullptr) {
        if (item->count < INT32_MAX) item->count++;
        // A count that grows may move the item in the report's order.
        if ((*list)->index != nullptr) IndexSetSortedRows((*list)->index, 0);
    } else {
        size_t size = CountItemSize(len);
        item = static_cast<CountItem*>(SmartAlloc(kCountItemCharge, size, info, parent));
        if (item == nullptr) OutOfMemory();
        // Zeroed whole: the comparison reads item texts a word at a time.
        memset(item, 0, size);
        memcpy(item->text, text, len);
        item->count = 1;
        if (info != nullptr) info->deepItems++;
        // The allocation may have reclaimed items of this very list, so the
        // place is looked up only now, by the insertion into the tree.
        IndexLink(list, item, noCase, hash);
    }
    if (subText != nullptr) AddItem(&item->subList, info, subText, nullptr, item, noCase);
    return item;
}

void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, CountListInfo* srcInfo,
               int noCase) {
    int64_t srcItems = srcInfo != nullptr ? srcInfo->deepItems : -1;
    Grave grave;
    int64_t released = MergeChain(dst, dstInfo, src, noCase, nullptr, srcItems, &grave);
    KeepGrave(grave);
    if (dstInfo != nullptr && srcInfo != nullptr) {
        dstInfo->deepItems += srcInfo->deepItems - released;
        srcInfo->deepItems = 0;
    }
}

// parent: the item whose sub-list dst is, null for a top-level list;
// srcItems: the items of src with its sub-lists, or -1 when not known.
// Returns the number of src's items released as dst held their texts.
static int64_t MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                          CountItem* parent, int64_t srcItems, Grave* grave) {
    CountItem* b = *src;
    *src = nullptr;
    if (b == nullptr) return 0;
    if (*dst != nullptr) return MergeByLookUp(dst, dstInfo, b, noCase, parent, grave);
    // Into an empty list the chain and its index move as they are.
    *dst = b;
    if (parent == nullptr && srcItems >= 0) {
        SmartAdoptList(kCountItemCharge, srcItems, ListLength(b), dstInfo);
    } else {
        AdoptChain(dstInfo, b, parent);
    }
    return 0;
}

// Counts copy, src's item of a text that dst's item known holds too, into
// known: its count, then its sub-list. Returns the items of src released.
static int64_t AbsorbCopy(CountItem* known, CountItem* copy, CountListInfo* dstInfo, int noCase,
                          Grave* grave) {
    int64_t sum = static_cast<int64_t>(known->count) + copy->count;
    known->count = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    int64_t released = 1;
    if (copy->subList != nullptr)
        released += MergeChain(&known->subList, dstInfo, &copy->subList, noCase, known, -1, grave);
    Bury(grave, copy);
    return released;
}

// Each item of src (the chain from b) is looked up in dst's index and
// counted there, or linked in with its sub-list and charged to the
// accounting as new; IndexLink keeps a list under the memory cap in text
// order. dst's hits came first, so a text both hold keeps dst's spelling.
static int64_t MergeByLookUp(CountList* dst, CountListInfo* dstInfo, CountItem* b, int noCase,
                             CountItem* parent, Grave* grave) {
    int64_t released = 0;
    CountListIndex* srcIndex = b->index;
    b->index = nullptr;
    ReleaseIndex(srcIndex);
    while (b != nullptr) {
        CountItem* next = b->next;
        // Set when b's list had a table, and then of the same comparison.
        uint32_t hash = b->hash;
        CountItem* known = IndexFind(*dst, b->text, strlen(b->text), noCase, &hash);
        if (known != nullptr) {
            released += AbsorbCopy(known, b, dstInfo, noCase, grave);
        } else {
            SmartAdopt(kCountItemCharge, dstInfo, parent);
            AdoptChain(dstInfo, b->subList, b);
            b->next = nullptr;
            b->left = nullptr;
            b->right = nullptr;
            IndexLink(dst, b, noCase, hash);
        }
        b = next;
    }
    if ((*dst)->index != nullptr) IndexSetSortedRows((*dst)->index, 0);
    return released;
}

void ListMergeOnThreads(CountList* dst, CountListInfo* dstInfo, CountList* src,
                        CountListInfo* srcInfo, int noCase, int parts) {
    // Below this many items of src the threads cost more than they save.
    constexpr int32_t kItemsWorthParts = 16384;
    CountItem* a = *dst;
    CountItem* b = *src;
    // Only two lists past their trees and out of the accounting: then each
    // text of src is looked up in dst's table without changing it, each
    // item of dst is counted by the one thread that holds its text, and
    // the texts new to dst are linked in afterwards, on this thread.
    if (parts < 2 || a == nullptr || b == nullptr || IndexInTextOrder(a->index) ||
        IndexInTextOrder(b->index) || IndexKeepsOrder(a->index) || dstInfo == nullptr ||
        !dstInfo->local || ListLength(b) < kItemsWorthParts) {
        ListMerge(dst, dstInfo, src, srcInfo, noCase);
        return;
    }
    CountListIndex* srcIndex = b->index;
    b->index = nullptr;
    const uint32_t slots = IndexSlotCount(srcIndex);
    std::vector<MergePart> results(static_cast<size_t>(parts));
    // Far enough ahead to cover a miss on dst's table.
    constexpr size_t kAhead = 8;
    auto work = [a, dstInfo, srcIndex, slots, noCase, parts, &results](int p) {
        std::vector<CountItem*> items;
        IndexGatherItems(srcIndex, PartStart(slots, p, parts), PartStart(slots, p + 1, parts),
                         &items);
        MergePart& part = results[static_cast<size_t>(p)];
        for (size_t k = 0; k < items.size(); k++) {
            if (k + kAhead < items.size()) IndexPrefetch(a, items[k + kAhead]->hash);
            CountItem* item = items[k];
            uint32_t hash = item->hash;
            CountItem* known = IndexFind(a, item->text, strlen(item->text), noCase, &hash);
            if (known == nullptr) {
                item->left = nullptr;
                item->right = nullptr;
                part.fresh.push_back(item);
                continue;
            }
            part.released += AbsorbCopy(known, item, dstInfo, noCase, &part.grave);
        }
    };
    RunParts(parts, work);
    ReleaseIndex(srcIndex);
    *src = nullptr;

    int64_t released = LinkFresh(dst, &results, noCase, parts);
    if (srcInfo != nullptr) {
        dstInfo->deepItems += srcInfo->deepItems - released;
        srcInfo->deepItems = 0;
    }
}

int64_t ListHeadRows(const HeadRows& head, int64_t items) {
    // A share of the distinct items, counted before any row is cut.
    if (head.top == 0) return -1;
    return head.percent ? items * head.top / 100 : head.top;
}

void ListMergeMany(CountList* dst, CountListInfo* dstInfo, CountList* const* srcs,
                   CountListInfo* const* srcInfos, ListGroups** groups, int count, int noCase,
                   int parts, const HeadRows* head) {
    // Below this many items of the later lists the groups cost more than
    // the merges one after the other.
    constexpr uint64_t kItemsWorthGroups = 16384;
    CountItem* a = *dst;
    uint64_t later = 0;
    int unordered = a != nullptr && !IndexInTextOrder(a->index) && !IndexKeepsOrder(a->index);
    for (int s = 0; s < count; s++) {
        later += static_cast<uint64_t>(ListLength(*srcs[s]));
        if (*srcs[s] != nullptr && IndexKeepsOrder((*srcs[s])->index)) unordered = 0;
    }
    if (parts < 2 || !unordered || dstInfo == nullptr || !dstInfo->local ||
        later < kItemsWorthGroups) {
        for (int l = 0; groups != nullptr && l <= count; l++) {
            FreeListGroups(groups[l]);
            groups[l] = nullptr;
        }
        for (int s = 0; s < count; s++)
            ListMergeOnThreads(dst, dstInfo, srcs[s], srcInfos[s], noCase, parts);
        return;
    }
    // Every list's items sorted by group, the lists on threads side by
    // side (those placed ahead taken as they are): list 0 is dst, list
    // s + 1 is *srcs[s].
    std::vector<ListGroups> lists(static_cast<size_t>(count) + 1);
    for (int l = 0; groups != nullptr && l <= count; l++) {
        ListGroups*& ahead = groups[l];
        if (ahead == nullptr) continue;
        lists[static_cast<size_t>(l)] = std::move(*ahead);
        delete ahead;
        ahead = nullptr;
    }
    RunParts(count + 1, [&lists, a, srcs, noCase](int l) {
        ListGroups& list = lists[static_cast<size_t>(l)];
        if (!list.start.empty()) return;
        PlaceInGroups(l == 0 ? a : *srcs[l - 1], noCase, &list);
    });
    for (int s = 0; s < count; s++) {
        CountItem* head = *srcs[s];
        *srcs[s] = nullptr;
        if (head == nullptr) continue;
        ReleaseIndex(head->index);
        head->index = nullptr;
    }
    // Only a table that shows a set number of rows, a few of each part's,
    // has its head sorted here.
    const size_t rows =
        head != nullptr && !head->percent && head->top > 0 ? static_cast<size_t>(head->top) : 0;
    const int sortHead =
        rows > 0 && rows * static_cast<uint64_t>(parts) * 4 <= ListLength(a) + later;
    std::vector<GroupPart> results(static_cast<size_t>(parts));
    RunParts(parts, [&lists, &results, dstInfo, noCase, parts, sortHead, rows](int p) {
        // Filled here and moved to its place at the end: the parts' records
        // lie side by side, and writing them for each item made the threads
        // fight over their cache lines.
        GroupPart part;
        const uint32_t first = PartStart(kGroups, p, parts);
        const uint32_t end = PartStart(kGroups, p + 1, parts);
        // The arrays are taken once, for the largest group, and the new
        // texts' at their most.
        size_t largest = 0;
        size_t later = 0;
        for (uint32_t g = first; g < end; g++) {
            size_t total = 0;
            for (const ListGroups& list : lists) total += list.start[g + 1] - list.start[g];
            if (total > largest) largest = total;
        }
        for (size_t l = 0; l < lists.size(); l++)
            later += lists[l].start[end] - lists[l].start[first];
        part.placed.reserve(later);
        size_t most = 16;
        while (most < 2 * largest) most *= 2;
        std::vector<CountItem*, BigBlockAllocator<CountItem*>> table(most);
        std::vector<uint32_t, BigBlockAllocator<uint32_t>> hashes(most);
        for (uint32_t g = first; g < end; g++) {
            size_t total = 0;
            for (const ListGroups& list : lists) total += list.start[g + 1] - list.start[g];
            size_t size = 16;
            while (size < 2 * total) size *= 2;
            std::fill(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size), nullptr);
            const size_t mask = size - 1;
            // The lists in order: a text's first copy stays, the later ones
            // are counted into it, as merging them one after the other would.
            for (size_t l = 0; l < lists.size(); l++) {
                const ListGroups& list = lists[l];
                constexpr uint32_t kAhead = 8;
                const uint32_t stop = list.start[g + 1];
                for (uint32_t k = list.start[g]; k < stop; k++) {
                    // The item's head and the line after it, which holds
                    // most of the text that a copy's comparison reads.
                    if (k + kAhead < stop) {
                        const char* ahead = reinterpret_cast<const char*>(list.items[k + kAhead]);
                        __builtin_prefetch(ahead);
                        __builtin_prefetch(ahead + 64);
                    }
                    CountItem* item = list.items[k];
                    const uint32_t hash = item->hash;
                    size_t i = hash & mask;
                    while (
                        table[i] != nullptr &&
                        (hashes[i] != hash || CompareText(table[i]->text, item->text, noCase) != 0))
                        i = (i + 1) & mask;
                    if (table[i] != nullptr) {
                        part.released += AbsorbCopy(table[i], item, dstInfo, noCase, &part.grave);
                        continue;
                    }
                    table[i] = item;
                    hashes[i] = hash;
                    if (l == 0) continue;  // dst's own
                    item->left = nullptr;
                    item->right = nullptr;
                    if (sortHead) continue;  // chained with the rest below
                    if (part.freshTail == nullptr)
                        part.freshHead = item;
                    else
                        part.freshTail->next = item;
                    part.freshTail = item;
                }
            }
            // The group's counts are final, and its items in the cache.
            auto worse = [noCase](const GroupPart::Row& x, const GroupPart::Row& y) {
                return RowBefore(x, y, noCase);
            };
            for (size_t i = 0; i < size; i++) {
                CountItem* item = table[i];
                if (item == nullptr) continue;
                part.placed.push_back({item, hashes[i]});
                if (!sortHead) continue;
                GroupPart::Row row = {item->count, item, part.tail, part.placed.size() - 1};
                if (part.tail == nullptr)
                    part.head = item;
                else
                    part.tail->next = item;
                part.tail = item;
                if (part.firsts.size() < rows) {
                    part.firsts.push_back(row);
                    std::push_heap(part.firsts.begin(), part.firsts.end(), worse);
                } else if (RowBefore(row, part.firsts.front(), noCase)) {
                    std::pop_heap(part.firsts.begin(), part.firsts.end(), worse);
                    part.firsts.back() = row;
                    std::push_heap(part.firsts.begin(), part.firsts.end(), worse);
                }
            }
        }
        results[static_cast<size_t>(p)] = std::move(part);
    });
    lists.clear();
    lists.shrink_to_fit();
    PlaceInTable(a, &results, parts);
    if (sortHead) {
        LinkSortedHead(dst, &results, rows, noCase);
    } else {
        for (GroupPart& part : results) {
            if (part.freshHead == nullptr) continue;
            part.freshTail->next = a->next;
            a->next = part.freshHead;
        }
    }
    for (const GroupPart& part : results) {
        KeepGrave(part.grave);
        dstInfo->deepItems -= part.released;
    }
    for (int s = 0; s < count; s++) {
        if (srcInfos[s] == nullptr) continue;
        dstInfo->deepItems += srcInfos[s]->deepItems;
        srcInfos[s]->deepItems = 0;
    }
}

ListGroups* ListGroupAhead(CountList list, int noCase) {
    if (list == nullptr || IndexInTextOrder(list->index) || IndexKeepsOrder(list->index))
        return nullptr;
    auto* groups = new ListGroups;
    PlaceInGroups(list, noCase, groups);
    return groups;
}

void FreeListGroups(ListGroups* groups) {
    delete groups;
}

// The items of the list whose first item is head, by group, in the
// table's order (a small list's in its chain's).
static void PlaceInGroups(CountItem* head, int noCase, ListGroups* list) {
    list->start.assign(kGroups + 1, 0);
    if (head == nullptr) return;
    // Two walks, one to count the items of each group and one to place
    // them, so that each list takes one array of the right size.
    uint32_t* start = list->start.data();
    const int table = !IndexInTextOrder(head->index);
    if (table) {
        IndexVisitParts(
            head->index, kGroupBits,
            [](void* at, CountItem*, uint32_t g) { static_cast<uint32_t*>(at)[g + 1]++; }, start);
    } else {
        // A small list has no table and its items no hash yet.
        for (CountItem* item = head; item != nullptr; item = item->next) {
            item->hash = IndexTextHash(item->text, strlen(item->text), noCase);
            start[IndexHashPart(item->hash, kGroupBits) + 1]++;
        }
    }
    for (uint32_t g = 0; g < kGroups; g++) start[g + 1] += start[g];
    list->items.resize(start[kGroups]);
    struct Fill {
        std::vector<uint32_t> next;
        CountItem** items;
    } fill = {std::vector<uint32_t>(list->start.begin(), list->start.end() - 1),
              list->items.data()};
    auto place = [](void* at, CountItem* item, uint32_t g) {
        auto* f = static_cast<Fill*>(at);
        f->items[f->next[g]++] = item;
    };
    if (table) {
        IndexVisitParts(head->index, kGroupBits, place, &fill);
    } else {
        for (CountItem* item = head; item != nullptr; item = item->next)
            place(&fill, item, IndexHashPart(item->hash, kGroupBits));
    }
}

// The end of a merge on threads: dst's table grows once for the new texts,
// which go into it side by side (those that cannot, see IndexPutShared,
// are linked one by one after) and into the chain; the copies counted into
// dst's items are kept for the end. Returns how many copies were counted.
static int64_t LinkFresh(CountList* dst, std::vector<MergePart>* results, int noCase, int parts) {
    CountItem* a = *dst;
    uint64_t fresh = 0;
    int64_t released = 0;
    for (const MergePart& part : *results) {
        fresh += part.fresh.size();
        released += part.released;
    }
    uint64_t total = static_cast<uint64_t>(ListLength(a)) + fresh;
    IndexReserve(a, total > UINT32_MAX / 2 ? UINT32_MAX / 2 : static_cast<uint32_t>(total), parts);
    RunParts(parts, [a, results](int p) {
        MergePart& part = (*results)[static_cast<size_t>(p)];
        part.put = IndexPutShared(a, part.fresh.data(), part.fresh.size());
    });
    for (MergePart& part : *results) {
        KeepGrave(part.grave);
        if (part.put > 0) IndexSplice(a, part.fresh[0], part.fresh[part.put - 1], part.put);
        for (size_t k = part.put; k < part.fresh.size(); k++) {
            part.fresh[k]->next = nullptr;
            IndexLink(dst, part.fresh[k], noCase, part.fresh[k]->hash);
        }
    }
    IndexSetSortedRows(a->index, 0);
    return released;
}

// The end of a merge in groups: dst's table made anew from every item the
// parts placed, each with its hash, without reading the items again.
static void PlaceInTable(CountItem* dst, std::vector<GroupPart>* results, int parts) {
    std::vector<const HashedItems*> placed;
    uint64_t total = 0;
    for (const GroupPart& part : *results) {
        placed.push_back(&part.placed);
        total += part.placed.size();
    }
    IndexPlaceShared(dst, placed,
                     total > UINT32_MAX / 2 ? UINT32_MAX / 2 : static_cast<uint32_t>(total), parts);
    for (GroupPart& part : *results) HashedItems().swap(part.placed);
}

// The chain of a merge whose parts chained their groups' items and kept
// their own first rows made anew: the first rows rows of the list in order
// (the order being total, those of all the parts' first rows), then the
// parts' chains without them.
static void LinkSortedHead(CountList* dst, std::vector<GroupPart>* results, size_t rows,
                           int noCase) {
    CountItem* a = *dst;
    CountListIndex* index = a->index;
    a->index = nullptr;
    const uint64_t total = IndexItems(index);
    std::vector<std::pair<GroupPart::Row, size_t>> chosen;  // row, part
    for (size_t p = 0; p < results->size(); p++) {
        for (const GroupPart::Row& row : (*results)[p].firsts) chosen.emplace_back(row, p);
    }
    std::sort(chosen.begin(), chosen.end(),
              [noCase](const std::pair<GroupPart::Row, size_t>& x,
                       const std::pair<GroupPart::Row, size_t>& y) {
                  return RowBefore(x.first, y.first, noCase);
              });
    if (chosen.size() > rows) chosen.resize(rows);
    // The rows leave their parts' chains, the last in a chain first, so
    // that the item linked before each is still in the chain when it goes.
    std::vector<std::pair<GroupPart::Row, size_t>> leaving(chosen);
    std::sort(
        leaving.begin(), leaving.end(),
        [](const std::pair<GroupPart::Row, size_t>& x, const std::pair<GroupPart::Row, size_t>& y) {
            return x.second != y.second ? x.second < y.second : x.first.place > y.first.place;
        });
    for (const auto& [row, p] : leaving) {
        GroupPart& part = (*results)[p];
        if (row.before == nullptr)
            part.head = row.item->next;
        else
            row.before->next = row.item->next;
        if (part.tail == row.item) part.tail = row.before;
    }
    CountItem* first = nullptr;
    CountItem** tail = &first;
    for (const auto& [row, p] : chosen) {
        *tail = row.item;
        tail = &row.item->next;
    }
    for (GroupPart& part : *results) {
        if (part.head == nullptr) continue;
        *tail = part.head;
        tail = &part.tail->next;
    }
    *tail = nullptr;
    first->index = index;
    *dst = first;
    IndexSetSortedRows(index, rows >= total ? UINT64_MAX : rows);
}

// CountedBefore of two rows.
static bool RowBefore(const GroupPart::Row& a, const GroupPart::Row& b, int noCase) {
    return CountedBefore(a.count, a.item, b.count, b.item, noCase);
}

// The report's order of an unordered list: count first, then text, highest
// first (the texts are distinct under the list's comparison).
static bool CountedBefore(int32_t countA, const CountItem* a, int32_t countB, const CountItem* b,
                          int noCase) {
    if (countA != countB) return countA > countB;
    return CompareText(a->text, b->text, noCase) > 0;
}

int32_t ListLength(const CountItem* first) {
    // The index counts the items of the list whose head holds it.
    if (first != nullptr && first->index != nullptr) {
        uint32_t items = IndexItems(first->index);
        return items > INT32_MAX ? INT32_MAX : static_cast<int32_t>(items);
    }
    int32_t n = 0;
    for (const CountItem* it = first; it != nullptr; it = it->next) n++;
    return n;
}

int32_t TotalList(const CountItem* first) {
    int64_t total = 0;
    if (first != nullptr && !IndexInTextOrder(first->index)) {
        // A sort ahead on threads saw every count: a walk of the table here,
        // on the one thread that writes the report, took some 6 ms for the
        // phrases of 4M lines.
        total = IndexSortedTotal(first->index);
        if (total < 0) total = IndexSumCounts(first->index);
    } else {
        for (const CountItem* it = first; it != nullptr; it = it->next) total += it->count;
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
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

CountItem* MoveItem(CountItem* first, const char* text, const char* behindText) {
    if (first == nullptr || text == nullptr) return first;
    if (first->index != nullptr) IndexSetSortedRows(first->index, 0);
    if (strcmp(first->text, text) == 0) return first;
    CountItem* prev = first;
    while (prev->next != nullptr && strcmp(prev->next->text, text) != 0) prev = prev->next;
    CountItem* item = prev->next;
    if (item == nullptr) return first;
    CountItem* behind = nullptr;
    if (behindText != nullptr && behindText[0] != '\0') {
        for (behind = first; behind != nullptr; behind = behind->next) {
            if (strcmp(behind->text, behindText) == 0) break;
        }
        if (behind == nullptr || behind == item) return first;
    }
    prev->next = item->next;
    if (behind == nullptr) {
        item->next = first;
        item->index = first->index;
        first->index = nullptr;
        return item;
    }
    item->next = behind->next;
    behind->next = item;
    return first;
}

void destroy(CountItem* first) {
    ReleaseItems(first);
}

// Reachable from here, they are no leak; the next reset releases them. A
// plain array, not a vector: a vector's destructor would release it at
// exit, before a leak check that runs after the destructors.
static CountItem** mLeftForExit = nullptr;
static size_t mLeftCount = 0;
static size_t mLeftRoom = 0;

void ListsLeftForExit(CountItem* const* firsts, int count) {
    for (int i = 0; i < count; i++) {
        if (firsts[i] == nullptr) continue;
        if (mLeftCount == mLeftRoom) {
            size_t room = mLeftRoom == 0 ? 8 : mLeftRoom * 2;
            auto* grown =
                static_cast<CountItem**>(realloc(mLeftForExit, room * sizeof(CountItem*)));
            if (grown == nullptr) {
                ReleaseItems(firsts[i]);  // no room to keep it: release it now
                continue;
            }
            mLeftForExit = grown;
            mLeftRoom = room;
        }
        mLeftForExit[mLeftCount++] = firsts[i];
    }
}

static std::mutex mGraveLock;
static CountItem* mGrave = nullptr;

static void Bury(Grave* grave, CountItem* item) {
    item->next = grave->first;
    grave->first = item;
    if (grave->last == nullptr) grave->last = item;
}

static void KeepGrave(const Grave& grave) {
    if (grave.first == nullptr) return;
    std::lock_guard<std::mutex> hold(mGraveLock);
    grave.last->next = mGrave;
    mGrave = grave.first;
}

void ReleaseListsLeftForExit() {
    {
        std::lock_guard<std::mutex> hold(mGraveLock);
        ReleaseItems(mGrave);
        mGrave = nullptr;
    }
    for (size_t i = 0; i < mLeftCount; i++) ReleaseItems(mLeftForExit[i]);
    free(mLeftForExit);
    mLeftForExit = nullptr;
    mLeftCount = 0;
    mLeftRoom = 0;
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

// Charges the items of a sub-list that moved over with its parent.
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent) {
    // Without the accounting there is nothing to charge, and a long walk.
    if (!SmartMemoryEnabled()) return;
    for (CountItem* it = first; it != nullptr; it = it->next) {
        SmartAdopt(kCountItemCharge, info, parent);
        AdoptChain(info, it->subList, it);
    }
}

}  // namespace tw
