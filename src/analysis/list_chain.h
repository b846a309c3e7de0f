// Figures of a counting list's chain.
#pragma once

#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

// Number of items of the chain (sub-lists not counted); 0 for null.
int32_t ListLength(const CountItem* first);
// Sum of the counts of the chain's items (sub-lists not counted); 0 for null.
int32_t TotalList(const CountItem* first);

}  // namespace tw
