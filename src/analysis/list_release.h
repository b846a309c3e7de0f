// Releasing the items of counting lists, now or at the end of the process.
#pragma once

#include "analysis/count_item.h"

namespace tw {

// Releases every item of the chain and, before each, its whole sub-list.
void destroy(CountItem* first);

// Keeps count lists for the end of the process to release, with their
// memory, at once: releasing millions of items one by one is a tail of the
// run that its page no longer needs. ReleaseListsLeftForExit (called by
// the analysis's reset) releases them when the process goes on.
void ListsLeftForExit(CountItem* const* firsts, int count);
void ReleaseListsLeftForExit();

}  // namespace tw
