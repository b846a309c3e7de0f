// Bulk operations on the slot table of a large counting list, for the sorts
// and merges that share the list out over threads: walks of the slots that
// fetch items ahead of reading them, and fills of one table that several
// threads make at once. A list in text order (IndexInTextOrder) has no
// table that holds every item: none of these is for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/count_item.h"
#include "common/big_block.h"

namespace tw {

// Appends the count and address of every item of a list that is not in
// text order (IndexInTextOrder false, so the table holds each item) to keys,
// in the table's order: a walk of the slots, which can fetch items ahead,
// where a walk of the chain waits for each item before the next.
void IndexGatherCounts(const CountListIndex* index,
                       std::vector<std::pair<int32_t, CountItem*>>* keys);
// The same for the slots begin to end - 1 only: a share of the table that
// one thread can walk while others walk the rest.
void IndexGatherCountsOf(const CountListIndex* index, uint32_t begin, uint32_t end,
                         std::vector<std::pair<int32_t, CountItem*>>* keys);

// The sum of the counts of the items of a list that is not in text order,
// read through its table's slots, which can fetch items ahead.
int64_t IndexSumCounts(const CountListIndex* index);

// The number of slots of the list's table, 0 when it has none.
uint32_t IndexSlotCount(const CountListIndex* index);

// Appends the items of the table's slots begin to end - 1 to items: a
// share of the list that one thread can walk while others walk the rest.
void IndexGatherItems(const CountListIndex* index, uint32_t begin, uint32_t end,
                      std::vector<CountItem*>* items);

// The part, of 2^bits (at most 16), that a text of this hash belongs to: a
// function of the hash that a table's slots hold, so that a walk of the
// slots can place the items without reading them.
uint32_t IndexHashPart(uint32_t hash, int bits);

// Calls visit(arg, item, part) for every item of the table of a list that
// is not in text order, in the table's order, with part its
// IndexHashPart(item's hash, bits), read from the slot where the slot holds
// it, so that the item itself is not read.
void IndexVisitParts(const CountListIndex* index, int bits,
                     void (*visit)(void* arg, CountItem* item, uint32_t part), void* arg);

// Grows the table of the list whose first item is head (when it has one)
// to take items items without growing again; with parts above 1, the slots
// move on that many threads.
void IndexReserve(CountItem* head, uint32_t items, int parts);

// For a merge on threads: puts items[0] to items[count - 1] (texts the list
// lacks and that differ from one another, each with its hash) into the
// table of the list whose first item is head, which IndexReserve has grown
// to take them all, and chains them in that order; several calls may run
// at once on arrays that share no item, and nothing else may use the list
// meanwhile. Returns how many it put, in order: it stops at an address that
// leaves no room for its tag, and the caller links the rest with IndexLink.
// IndexSplice links the chain of those put in after.
size_t IndexPutShared(CountItem* head, CountItem* const* items, size_t count);
// Links the chain first..last of count items, put with IndexPutShared, in
// behind head, and counts them.
void IndexSplice(CountItem* head, CountItem* first, CountItem* last, size_t count);

// An item with the hash of its text.
struct HashedItem {
    CountItem* item;
    uint32_t hash;
};
// The items a part of a merge in groups holds, some 16 bytes each of a
// list's items: storage that is taken and dropped while other threads run.
using HashedItems = std::vector<HashedItem, BigBlockAllocator<HashedItem>>;
// For a merge in groups: the table of the list whose first item is head
// made anew, on parts threads, from the items of placed[0] to
// placed[placed.size() - 1], every item of the list once, items in all;
// the list then counts that many. The items are not read.
void IndexPlaceShared(CountItem* head, const std::vector<const HashedItems*>& placed,
                      uint32_t items, int parts);

}  // namespace tw
