// Adding a text to a counting list, and asking for its place ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/count_item.h"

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

}  // namespace tw
