// Large blocks that are kept for reuse once released, for the tables that
// grow by doubling while several threads count and merge.
#pragma once

#include <cstddef>

namespace tw {

// Blocks below this many bytes come from the allocator as they are.
constexpr size_t kBigBlockFrom = 128 * 1024;

// A block of at least bytes, or null when none can be had. Its contents
// are undefined. A block of kBigBlockFrom or more is a mapping of its own,
// of the next power of two, and may be one released before; anything
// smaller is an allocation of the allocator's.
void* BigBlockTake(size_t bytes);

// Releases a block from BigBlockTake(bytes) (null does nothing). A large
// block's memory goes back to the system at once, but its mapping is kept
// for the next block of its size: unmapping stops every other thread of
// the process for a moment, and a merge on many threads that freed its
// tables that way spent more time waiting for the mappings than merging.
// Safe from any thread.
void BigBlockRelease(void* block, size_t bytes);

}  // namespace tw
