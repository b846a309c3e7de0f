// Large blocks that are kept for reuse once released, for the tables that
// grow by doubling while several threads count and merge.
#pragma once

#include <cstddef>

#include "common/alloc.h"

// Under AddressSanitizer, and off Linux, every block is the allocator's,
// so that reads and writes past a block are caught; the modules that carve
// their own blocks out of big ones hand out the allocator's then as well.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_BIG_BLOCKS_FROM_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__)
#define TW_BIG_BLOCKS_FROM_MALLOC 1
#endif

namespace tw {

// Blocks below this many bytes come from the allocator as they are.
constexpr size_t kBigBlockFrom = size_t{128} * 1024;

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

// The same for a container's storage (std::vector<T, BigBlockAllocator<T>>),
// for the large arrays a merge takes and drops while other threads work.
template <typename T>
struct BigBlockAllocator {
    using value_type = T;
    BigBlockAllocator() = default;
    template <typename U>
    BigBlockAllocator(const BigBlockAllocator<U>&) {}
    // The size of one element, a pointer's where T is one (as for the
    // merges' arrays of items).
    static constexpr size_t kItemSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
    // A failure ends the run as every failed allocation does: nothing on a
    // merge thread catches an exception.
    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / kItemSize) OutOfMemory();
        void* block = BigBlockTake(count * kItemSize);
        if (block == nullptr) OutOfMemory();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t count) { BigBlockRelease(block, count * kItemSize); }
};
template <typename T, typename U>
bool operator==(const BigBlockAllocator<T>&, const BigBlockAllocator<U>&) {
    return true;
}
template <typename T, typename U>
bool operator!=(const BigBlockAllocator<T>&, const BigBlockAllocator<U>&) {
    return false;
}

}  // namespace tw
