// Counts the heap allocations the program makes, so that a benchmark can
// show that parsing allocates nothing per line.
#pragma once

#include <cstdint>

namespace tw {

// Allocations (malloc, calloc, realloc, operator new) since the start.
uint64_t AllocationCount();

}  // namespace tw
