// Merging one counting list into another on the calling thread.
#pragma once

#include "analysis/count_item.h"

namespace tw {

// Adds every item of *src to the list *dst (registry record dstInfo), as if
// each of src's hits had been added after all of dst's: counts add up (held
// at INT32_MAX), a text dst holds keeps dst's spelling, sub-lists merge the
// same way, and an item dst lacks moves over with its sub-list and is
// charged to the memory accounting as a new item would be. *src is left
// empty. noCase is the comparison of both lists. Never reclaims.
// srcInfo is src's record (its item count moves over with the items).
void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, CountListInfo* srcInfo,
               int noCase);

}  // namespace tw
