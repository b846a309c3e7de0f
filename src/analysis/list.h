// Counting lists: the distinct texts seen for one report and how often each
// was seen. The records, the registry and the memory cap's allocation have
// headers of their own, included here so that a caller needs this one only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/count_item.h"
#include "analysis/list_registry.h"
#include "analysis/reclaim.h"

namespace tw {

// Counts one occurrence of text in the list whose first-item variable is
// list; a non-empty subText is then counted in the sub-list of text's item.
// parent is null for a top-level add and the owning item for a sub-list add;
// noCase non-zero compares ignoring ASCII case (the first spelling is kept);
// a list keeps the comparison of its first add until it is empty again.
// A null or empty text does nothing; a text beyond 243 characters is cut.
// Ends the process through OutOfMemory when no item can be allocated.
void AddItem(CountList* list, CountListInfo* info, const char* text, const char* subText,
             CountItem* parent, int noCase);

// For a text about to be counted in the list whose first item is first:
// its hash under the list's comparison (0 when the list has no table yet)
// with the table slot it will be looked for in asked for ahead, so that the
// look-up's miss overlaps other work. len: the text's length (at most 243
// is used).
uint32_t ListPrefetch(const CountItem* first, const char* text, size_t len);
// Later, once the slot is likely in the cache: the text's item is asked
// for too. hash: what ListPrefetch gave.
void ListPrefetchItem(const CountItem* first, uint32_t hash);

// AddItem without a sub-text, for a text whose length the caller has
// (cut at 243 as AddItem cuts) and whose hash ListPrefetch gave (or 0),
// with no change to the list in between. Returns the text's item, which
// the next change to the list may release; null for a null or empty text.
const CountItem* AddTextOfLength(CountList* list, CountListInfo* info, const char* text, size_t len,
                                 uint32_t hash, int noCase);

// Adds every item of *src to the list *dst (registry record dstInfo), as if
// each of src's hits had been added after all of dst's: counts add up (held
// at INT32_MAX), a text dst holds keeps dst's spelling, sub-lists merge the
// same way, and an item dst lacks moves over with its sub-list and is
// charged to the memory accounting as a new item would be. *src is left
// empty. noCase is the comparison of both lists. Never reclaims.
// srcInfo is src's record (its item count moves over with the items).
void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, CountListInfo* srcInfo,
               int noCase);

struct ListGroups;

// The rows a list's table shows: top rows, or top percent of its items
// when percent is set; top 0 shows them all.
struct HeadRows {
    int64_t top;
    int percent;
};
// How many of a list of items items the table shows; -1 for all of them.
int64_t ListHeadRows(const HeadRows& head, int64_t items);

// ListMerge with the look-ups of src's texts shared out over parts threads
// (this one among them), for two large lists of thread shares; any other
// pair is merged by ListMerge on this thread. The result is ListMerge's.
void ListMergeOnThreads(CountList* dst, CountListInfo* dstInfo, CountList* src,
                        CountListInfo* srcInfo, int noCase, int parts);

// ListMerge of *srcs[0] to *srcs[count - 1] into *dst, one after the
// other, for the lists of several thread shares of one stretch of hits (dst
// the first): with parts above 1 and large lists, each text of all of them
// is placed by its hash in one of many small groups, and the groups are
// merged side by side on parts threads, each text looked up once in a
// table that fits in a cache instead of once per merge of two lists. The
// result is that of the merges one after the other; srcInfos[i] may be
// null.
//
// groups, unless null, holds the lists' items placed ahead by
// ListGroupAhead, groups[0] dst's and groups[s + 1] *srcs[s]'s, null where
// none were: they are used, or not, and freed.
//
// head, unless null, gives the rows of dst's table when no later merge
// changes dst: a merge in groups then puts a set number of first rows (not
// a percentage) of dst in the report's order, as SortListHead would, while
// it holds each group's items at hand, instead of a sort after it walking
// every item again.
void ListMergeMany(CountList* dst, CountListInfo* dstInfo, CountList* const* srcs,
                   CountListInfo* const* srcInfos, ListGroups** groups, int count, int noCase,
                   int parts, const HeadRows* head = nullptr);

// The items of a large list placed by the groups of ListMergeMany ahead of
// the merge, on the thread that counted the list while others still count
// theirs; null for a list that the merge would not place. The list must
// not change until the merge, or FreeListGroups.
ListGroups* ListGroupAhead(CountList list, int noCase);
void FreeListGroups(ListGroups* groups);

// Number of items of the chain (sub-lists not counted); 0 for null.
int32_t ListLength(const CountItem* first);
// Sum of the counts of the chain's items (sub-lists not counted); 0 for null.
int32_t TotalList(const CountItem* first);

// Reorders the chain by count, highest first; items of equal count come out
// in the reverse of their previous order, so in descending text order when
// the chain was in text order, and so too when it was in none (see
// count_item.h). Returns the new first item.
CountItem* SortList(CountItem* first);

// As SortList for the first rows items of the result, which come out in
// the same order; the items after them follow in no particular order. For
// a table that shows only its top rows. rows below 0 sorts the whole chain.
CountItem* SortListHead(CountItem* first, int64_t rows);
// SortListHead with the items of a large unordered list gathered and
// linked on up to parts threads; the first rows items come out the same.
CountItem* SortListHeadOnThreads(CountItem* first, int64_t rows, int parts);

// The chain is in no particular order (a large list without a memory cap).
// Sorting such a list for a table gives the same order however often it is
// done, so it may be done ahead; a chain in text order is sorted once only,
// as a second sort would turn its ties around.
int ListIsUnordered(const CountItem* first);

// Releases every item of the chain and, before each, its whole sub-list.
void destroy(CountItem* first);

// Keeps count lists for the end of the process to release, with their
// memory, at once: releasing millions of items one by one is a tail of the
// run that its page no longer needs. ReleaseListsLeftForExit (called by
// the analysis's reset) releases them when the process goes on.
void ListsLeftForExit(CountItem* const* firsts, int count);
void ReleaseListsLeftForExit();

}  // namespace tw
