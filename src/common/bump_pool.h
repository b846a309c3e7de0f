// Small blocks carved one after the other from large ones, for the many
// records that a run makes, on several threads at once, and that all live
// until one reset: no header per block, no lock per block, and their pages
// stay together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Blocks above this many bytes are the allocator's own.
constexpr size_t kBumpPoolLargest = 4096;

// A block of at least bytes, aligned to 8, carved from the calling thread's
// current large block; null when no memory can be had. Its contents are
// undefined. The block cannot be freed on its own: BumpPoolHolds tells
// such a block from one of the allocator's (which a larger request, a
// failed registration or a build under AddressSanitizer hands out instead,
// so that reads and writes past a block are still caught there).
void* BumpPoolTake(size_t bytes);

// 1 when block came from the pool since the last BumpPoolReleaseAll, so
// that free() must not be called on it; 0 for any other address.
int BumpPoolHolds(const void* block);

// Changes at each BumpPoolReleaseAll: a block of the pool is the same
// record, and its address names no other, for as long as this stays the
// same.
uint64_t BumpPoolGeneration();

// The module's reset: every block of the pool goes back at once, for every
// thread. Nothing taken from it may be used after this, and no other thread
// may take or ask meanwhile.
void BumpPoolReleaseAll();

}  // namespace tw
