// The index of a counting list: a search tree over the chain's items keyed
// on the text, and a hash table once the list is large. The list's first
// item holds it; the chain itself stays the list's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/count_item.h"
#include "common/big_block.h"

namespace tw {

// Byte order of two item-sized texts as unsigned characters, ignoring ASCII
// case when noCase is non-zero. Both must lie in arrays of kFieldSize bytes.
int CompareText(const char* a, const char* b, int noCase);

// The item of the list whose first item is head (not null) whose text
// equals the first len bytes of text (none of them 0) under the list's
// comparison noCase, or null. With a table, *hash becomes the text's hash
// (never 0) for an IndexLink after; else it is left alone. A *hash other
// than 0 on entry is taken as the text's hash under noCase.
CountItem* IndexFind(CountItem* head, const char* text, size_t len, int noCase, uint32_t* hash);

// Links item, whose text the list *list does not hold, into its chain and
// into its index (created on the list's first item with comparison noCase
// once the list has a few items; a list smaller than that is its chain, in
// text order). hash is the text's hash from IndexFind, or 0.
void IndexLink(CountList* list, CountItem* item, int noCase, uint32_t hash);

// Takes item out of the index (not out of the chain), found by its text or,
// when its text was rewritten since, by a walk of the whole tree.
void IndexErase(CountListIndex* index, CountItem* item);

// Number of items in the index.
uint32_t IndexItems(const CountListIndex* index);

// The chain of the list whose first item holds index is in ascending text
// order (always so under the memory cap; without it, only while the list is
// small). True for null, the index of no list.
int IndexInTextOrder(const CountListIndex* index);
// How many items at the head of an unordered chain SortListHead has put in
// the report's order since the last change (UINT64_MAX: all), and its note
// of them, with the sum of every item's count when the sort saw them all
// (total; -1 when it did not).
uint64_t IndexSortedRows(const CountListIndex* index);
void IndexSetSortedRows(CountListIndex* index, uint64_t rows, int64_t total = -1);
// The total noted with the sorted rows while they hold, else -1.
int64_t IndexSortedTotal(const CountListIndex* index);
// The list keeps its chain in text order whatever its size.
int IndexKeepsOrder(const CountListIndex* index);
// The list compares ignoring ASCII case.
int IndexNoCase(const CountListIndex* index);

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

// The hash of the first len bytes of text under the comparison noCase, as
// a list's table files it (never 0).
uint32_t IndexTextHash(const char* text, size_t len, int noCase);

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
// The hash of the first len bytes of text under the comparison of the list
// whose first item is head, with its table slot asked for ahead of the
// look-up; 0 when the list has no table.
uint32_t IndexHashAhead(const CountItem* head, const char* text, size_t len);
// Asks for the table slot where a text of this hash would be looked for,
// ahead of the look-up.
void IndexPrefetch(const CountItem* head, uint32_t hash);
// Once that slot is likely in the cache: asks for the item it points to
// when its tag matches the hash (nearly always the text's own), so that
// the look-up after waits for neither.
void IndexPrefetchItem(const CountItem* head, uint32_t hash);

// Releases the index; null does nothing.
void ReleaseIndex(CountListIndex* index);

// Releases every item of the chain, the indexes they hold and, before each,
// its whole sub-list. Returns the number of items released. An item of a
// thread's pool stays where it is until the pool is released.
int32_t ReleaseItems(CountItem* first);

}  // namespace tw
