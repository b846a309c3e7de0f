// The index of a counting list: a search tree over the chain's items keyed
// on the text, and a hash table once the list is large. The list's first
// item holds it; the chain itself stays the list's. This is what the list's
// own files use; the sorts and merges on threads reach the table through
// analysis/list_slot_table_shared.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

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

}  // namespace tw
