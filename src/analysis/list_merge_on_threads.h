// Merging two large counting lists on several threads.
#pragma once

#include "analysis/count_item.h"

namespace tw {

// ListMerge with the look-ups of src's texts shared out over parts threads
// (this one among them), for two large lists of thread shares; any other
// pair is merged by ListMerge on this thread. The result is ListMerge's.
void ListMergeOnThreads(CountList* dst, CountListInfo* dstInfo, CountList* src,
                        CountListInfo* srcInfo, int noCase, int parts);

}  // namespace tw
