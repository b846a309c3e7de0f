// Merging the lists of several thread shares in one go, in groups of texts
// merged side by side on threads.
#pragma once

#include "analysis/count_item.h"
#include "analysis/list_sort.h"

namespace tw {

struct ListGroups;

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

}  // namespace tw
