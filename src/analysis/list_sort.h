// Sorting a counting list by count for its table, and the rows the table
// shows.
#pragma once

#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

// The rows a list's table shows: top rows, or top percent of its items
// when percent is set; top 0 shows them all.
struct HeadRows {
    int64_t top;
    int percent;
};
// How many of a list of items items the table shows; -1 for all of them.
int64_t ListHeadRows(const HeadRows& head, int64_t items);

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

}  // namespace tw
