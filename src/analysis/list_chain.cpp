// Figures of a counting list's chain: its length and the sum of its counts,
// read from the index where it has them.
#include "analysis/list_chain.h"

#include <cstdint>

#include "analysis/list_index.h"
#include "analysis/list_slot_table_shared.h"

namespace tw {

int32_t ListLength(const CountItem* first) {
    // The index counts the items of the list whose head holds it.
    if (first != nullptr && first->index != nullptr) {
        uint32_t items = IndexItems(first->index);
        return items > INT32_MAX ? INT32_MAX : static_cast<int32_t>(items);
    }
    int32_t n = 0;
    for (const CountItem* it = first; it != nullptr; it = it->next) n++;
    return n;
}

int32_t TotalList(const CountItem* first) {
    int64_t total = 0;
    if (first != nullptr && !IndexInTextOrder(first->index)) {
        // A sort ahead on threads saw every count: the walk of a large
        // table is saved from the one thread that writes the report.
        total = IndexSortedTotal(first->index);
        if (total < 0) total = IndexSumCounts(first->index);
    } else {
        for (const CountItem* it = first; it != nullptr; it = it->next) total += it->count;
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

}  // namespace tw
