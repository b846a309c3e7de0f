// What the files of the counting lists share among themselves and nobody
// else needs: the release of items, the grave of a merge's copies, the
// counting of one copy into its text's item, and the report's order of an
// unordered list.
#pragma once

#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

// Releases every item of the chain, the indexes they hold and, before each,
// its whole sub-list. Returns the number of items released. An item of a
// thread's pool stays where it is until the pool is released.
int32_t ReleaseItems(CountItem* first);

// The items a merge found in both lists: src's copies, chained by next
// from first to last. They are released with the lists left for the end
// of the process: released during the merge, they took a lock of the
// allocator of the thread that made each, and their memory would not be
// asked for again in that run.
struct Grave {
    CountItem* first = nullptr;
    CountItem* last = nullptr;
};
// Puts item, which no list holds any more, into grave.
void Bury(Grave* grave, CountItem* item);
// Hands the grave's items over to the end of the process (one lock, so
// that the threads of a merge may each keep their own grave).
void KeepGrave(const Grave& grave);

// Counts copy, src's item of a text that dst's item known holds too, into
// known: its count (held at INT32_MAX), then its sub-list; copy goes into
// grave. Returns the items of src released (copy and its sub-list's
// copies). dstInfo: the registry record of known's list, for the
// accounting of sub-list items that move over; noCase: both lists'.
int64_t AbsorbCopy(CountItem* known, CountItem* copy, CountListInfo* dstInfo, int noCase,
                   Grave* grave);

// The report's order of an unordered list: count first, then text, highest
// first (the texts are distinct under the list's comparison noCase). True
// when the item a of count countA comes before b.
bool CountedBefore(int32_t countA, const CountItem* a, int32_t countB, const CountItem* b,
                   int noCase);

}  // namespace tw
