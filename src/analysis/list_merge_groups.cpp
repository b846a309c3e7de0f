// Merging the lists of several thread shares of one stretch of hits in one
// go: every text is placed by its hash in one of many small groups, and the
// groups are merged side by side on threads, each in a table that stays in
// a core's cache. The lists can be placed ahead, on the thread that counted
// each, while others still count.
#include "analysis/list_merge_groups.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/list_chain.h"
#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "analysis/list_merge_on_threads.h"
#include "analysis/list_slot_table_shared.h"
#include "analysis/list_text_key.h"
#include "common/big_block.h"
#include "common/run_parts.h"

namespace tw {

// 2^kGroupBits groups of a merge of many lists: a group's table of a few
// thousand items stays in a core's cache, and the items are placed into
// few enough groups for the writes to stay in the cache too (more groups
// were slower: see bench/figures-from-code.md).
constexpr int kGroupBits = 8;
constexpr uint32_t kGroups = 1u << kGroupBits;
struct ListGroups {
    std::vector<CountItem*, BigBlockAllocator<CountItem*>> items;
    std::vector<uint32_t> start;  // items of group g: start[g] to start[g + 1] - 1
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

// What every part of one merge in groups reads.
struct GroupMerge {
    const std::vector<ListGroups>* lists;  // list 0 is dst's
    CountListInfo* dstInfo;
    int noCase;
    int parts;
    int sortHead;  // the parts chain every item and keep their first rows
    size_t rows;   // the rows of dst's table, when the head is sorted
};

static uint64_t LaterItems(CountList* const* srcs, int count);
static int AllUnordered(const CountItem* a, CountList* const* srcs, int count);
static std::vector<ListGroups> GroupsOfEveryList(CountItem* a, CountList* const* srcs,
                                                 ListGroups** groups, int count, int noCase);
static void TakeLaterLists(CountList* const* srcs, int count);
static void PlaceInGroups(CountItem* head, int noCase, ListGroups* list);
static void MergeGroupsOfPart(const GroupMerge& merge, int p, GroupPart* part);
static void CountGroupOfList(const GroupMerge& merge, const ListGroups& list, int ofDst, uint32_t g,
                             size_t mask, CountItem** table, uint32_t* hashes, GroupPart* part);
static void CollectGroup(const GroupMerge& merge, CountItem* const* table, const uint32_t* hashes,
                         size_t size, GroupPart* part);
static void PlaceInTable(CountItem* dst, std::vector<GroupPart>* results, int parts);
static void LinkSortedHead(CountList* dst, std::vector<GroupPart>* results, size_t rows,
                           int noCase);
static void SettleAccounts(CountListInfo* dstInfo, const std::vector<GroupPart>& results,
                           CountListInfo* const* srcInfos, int count);
static bool RowBefore(const GroupPart::Row& a, const GroupPart::Row& b, int noCase);

void ListMergeMany(CountList* dst, CountListInfo* dstInfo, CountList* const* srcs,
                   CountListInfo* const* srcInfos, ListGroups** groups, int count, int noCase,
                   int parts, const HeadRows* head) {
    // Below this many items of the later lists the groups cost more than
    // the merges one after the other.
    constexpr uint64_t kItemsWorthGroups = 16384;
    CountItem* a = *dst;
    const uint64_t later = LaterItems(srcs, count);
    if (parts < 2 || !AllUnordered(a, srcs, count) || dstInfo == nullptr || !dstInfo->local ||
        later < kItemsWorthGroups) {
        for (int l = 0; groups != nullptr && l <= count; l++) {
            FreeListGroups(groups[l]);
            groups[l] = nullptr;
        }
        for (int s = 0; s < count; s++)
            ListMergeOnThreads(dst, dstInfo, srcs[s], srcInfos[s], noCase, parts);
        return;
    }
    std::vector<ListGroups> lists = GroupsOfEveryList(a, srcs, groups, count, noCase);
    TakeLaterLists(srcs, count);
    GroupMerge merge = {&lists, dstInfo, noCase, parts, 0, 0};
    // Only a table that shows a set number of rows, a few of each part's,
    // has its head sorted here.
    merge.rows =
        head != nullptr && !head->percent && head->top > 0 ? static_cast<size_t>(head->top) : 0;
    merge.sortHead =
        merge.rows > 0 && merge.rows * static_cast<uint64_t>(parts) * 4 <= ListLength(a) + later;
    std::vector<GroupPart> results(static_cast<size_t>(parts));
    RunParts(parts, [&merge, &results](int p) {
        // Filled here and moved to its place at the end: the parts' records
        // lie side by side, and writing them for each item made the threads
        // fight over their cache lines.
        GroupPart part;
        MergeGroupsOfPart(merge, p, &part);
        results[static_cast<size_t>(p)] = std::move(part);
    });
    lists.clear();
    lists.shrink_to_fit();
    PlaceInTable(a, &results, parts);
    if (merge.sortHead) {
        LinkSortedHead(dst, &results, merge.rows, noCase);
    } else {
        for (GroupPart& part : results) {
            if (part.freshHead == nullptr) continue;
            part.freshTail->next = a->next;
            a->next = part.freshHead;
        }
    }
    SettleAccounts(dstInfo, results, srcInfos, count);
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

// The items of the later lists, sub-lists not counted.
static uint64_t LaterItems(CountList* const* srcs, int count) {
    uint64_t later = 0;
    for (int s = 0; s < count; s++) later += static_cast<uint64_t>(ListLength(*srcs[s]));
    return later;
}

// dst is past its tree and none of the lists keeps its chain in text order:
// then no chain's order says anything, and the groups may place the items.
static int AllUnordered(const CountItem* a, CountList* const* srcs, int count) {
    if (a == nullptr || IndexInTextOrder(a->index) || IndexKeepsOrder(a->index)) return 0;
    for (int s = 0; s < count; s++) {
        if (*srcs[s] != nullptr && IndexKeepsOrder((*srcs[s])->index)) return 0;
    }
    return 1;
}

// Every list's items sorted by group, the lists on threads side by side
// (those placed ahead taken as they are, and freed): list 0 is dst, list
// s + 1 is *srcs[s].
static std::vector<ListGroups> GroupsOfEveryList(CountItem* a, CountList* const* srcs,
                                                 ListGroups** groups, int count, int noCase) {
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
    return lists;
}

// The later lists' items now belong to the merge: the lists are left empty
// and their indexes released.
static void TakeLaterLists(CountList* const* srcs, int count) {
    for (int s = 0; s < count; s++) {
        CountItem* head = *srcs[s];
        *srcs[s] = nullptr;
        if (head == nullptr) continue;
        ReleaseIndex(head->index);
        head->index = nullptr;
    }
}

// The slots of a group's table for total items: a power of two at least
// twice as many, so that probes stay short.
static size_t GroupTableSize(size_t total) {
    size_t size = 16;
    while (size < 2 * total) size *= 2;
    return size;
}

// Items of every list in group g.
static size_t GroupItems(const std::vector<ListGroups>& lists, uint32_t g) {
    size_t total = 0;
    for (const ListGroups& list : lists) total += list.start[g + 1] - list.start[g];
    return total;
}

// One part of a merge in groups: its groups one after the other, each
// merged in a table of its own that stays in the cache.
static void MergeGroupsOfPart(const GroupMerge& merge, int p, GroupPart* part) {
    const std::vector<ListGroups>& lists = *merge.lists;
    const uint32_t first = PartStart(kGroups, p, merge.parts);
    const uint32_t end = PartStart(kGroups, p + 1, merge.parts);
    // The arrays are taken once, for the largest group, and the new
    // texts' at their most.
    size_t largest = 0;
    size_t later = 0;
    for (uint32_t g = first; g < end; g++) {
        size_t total = GroupItems(lists, g);
        if (total > largest) largest = total;
    }
    for (size_t l = 0; l < lists.size(); l++) later += lists[l].start[end] - lists[l].start[first];
    part->placed.reserve(later);
    const size_t most = GroupTableSize(largest);
    std::vector<CountItem*, BigBlockAllocator<CountItem*>> table(most);
    std::vector<uint32_t, BigBlockAllocator<uint32_t>> hashes(most);
    for (uint32_t g = first; g < end; g++) {
        const size_t size = GroupTableSize(GroupItems(lists, g));
        std::fill(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size), nullptr);
        // The lists in order: a text's first copy stays, the later ones
        // are counted into it, as merging them one after the other would.
        for (size_t l = 0; l < lists.size(); l++)
            CountGroupOfList(merge, lists[l], l == 0, g, size - 1, table.data(), hashes.data(),
                             part);
        CollectGroup(merge, table.data(), hashes.data(), size, part);
    }
}

// The items of group g of one list into the group's table (mask + 1 slots,
// with each item's hash beside it): a text already there takes the item's
// count, a text new to the table stays there, and when the list is a later
// one (not ofDst), goes onto the part's chain of texts new to dst unless
// the merge sorts the head.
static void CountGroupOfList(const GroupMerge& merge, const ListGroups& list, int ofDst, uint32_t g,
                             size_t mask, CountItem** table, uint32_t* hashes, GroupPart* part) {
    constexpr uint32_t kAhead = 8;
    const uint32_t stop = list.start[g + 1];
    for (uint32_t k = list.start[g]; k < stop; k++) {
        // The item's head and the line after it, which holds most of the
        // text that a copy's comparison reads.
        if (k + kAhead < stop) {
            const char* ahead = reinterpret_cast<const char*>(list.items[k + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        CountItem* item = list.items[k];
        const uint32_t hash = item->hash;
        size_t i = hash & mask;
        while (table[i] != nullptr &&
               (hashes[i] != hash || CompareText(table[i]->text, item->text, merge.noCase) != 0))
            i = (i + 1) & mask;
        if (table[i] != nullptr) {
            part->released += AbsorbCopy(table[i], item, merge.dstInfo, merge.noCase, &part->grave);
            continue;
        }
        table[i] = item;
        hashes[i] = hash;
        if (ofDst) continue;
        item->left = nullptr;
        item->right = nullptr;
        if (merge.sortHead) continue;  // chained with the rest by CollectGroup
        if (part->freshTail == nullptr)
            part->freshHead = item;
        else
            part->freshTail->next = item;
        part->freshTail = item;
    }
}

// The group's counts are final, and its items in the cache: each goes to
// the part's placed items with its hash and, when the merge sorts the head,
// onto the part's chain and among its first rows so far.
static void CollectGroup(const GroupMerge& merge, CountItem* const* table, const uint32_t* hashes,
                         size_t size, GroupPart* part) {
    const int noCase = merge.noCase;
    auto worse = [noCase](const GroupPart::Row& x, const GroupPart::Row& y) {
        return RowBefore(x, y, noCase);
    };
    for (size_t i = 0; i < size; i++) {
        CountItem* item = table[i];
        if (item == nullptr) continue;
        part->placed.push_back({item, hashes[i]});
        if (!merge.sortHead) continue;
        GroupPart::Row row = {item->count, item, part->tail, part->placed.size() - 1};
        if (part->tail == nullptr)
            part->head = item;
        else
            part->tail->next = item;
        part->tail = item;
        if (part->firsts.size() < merge.rows) {
            part->firsts.push_back(row);
            std::push_heap(part->firsts.begin(), part->firsts.end(), worse);
        } else if (RowBefore(row, part->firsts.front(), noCase)) {
            std::pop_heap(part->firsts.begin(), part->firsts.end(), worse);
            part->firsts.back() = row;
            std::push_heap(part->firsts.begin(), part->firsts.end(), worse);
        }
    }
}

// The merge's accounts: the copies counted into dst's items go to the end
// of the process and off dst's item count; the later lists' items are
// dst's now.
static void SettleAccounts(CountListInfo* dstInfo, const std::vector<GroupPart>& results,
                           CountListInfo* const* srcInfos, int count) {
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
            item->hash = HashText(item->text, strlen(item->text), noCase);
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

}  // namespace tw
