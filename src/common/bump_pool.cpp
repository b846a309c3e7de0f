// Each thread carves its blocks from a large block of its own, taken from
// the kept large blocks: the pages of a large block become memory only as
// the carving reaches them, so a thread that takes little costs little.
// The large blocks are listed, in address order, so that an address can be
// told apart from the allocator's ones and all of them go back in one go.
#include "common/bump_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "common/big_block.h"

namespace tw {

#if defined(TW_BIG_BLOCKS_FROM_MALLOC)

void* BumpPoolTake(size_t bytes) {
    return malloc(bytes == 0 ? 1 : bytes);
}

int BumpPoolHolds(const void*) {
    return 0;
}

uint64_t BumpPoolGeneration() {
    return 0;
}

void BumpPoolReleaseAll() {}

#else

namespace {

// The large blocks carved: a page table's worth, so that the pool's pages
// are few and close together.
constexpr size_t kChunk = size_t{2} * 1024 * 1024;

struct Chunks {
    std::mutex lock;
    std::vector<uintptr_t> starts;  // ascending
};

Chunks& TheChunks() {
    // Never destroyed: a thread may still carve while the process ends.
    static Chunks* chunks = new Chunks;
    return *chunks;
}

// The chunks listed, read without the lock: none means no address is the
// pool's, all that a run under a memory cap (whose items are the
// allocator's) ever asks.
std::atomic<size_t> mChunkCount{0};
// Raised by each release, so that a thread's cursor into a chunk that went
// back is dropped at its next take.
std::atomic<uint64_t> mGeneration{0};

struct Cursor {
    char* at;
    char* end;
    uint64_t generation;
};
thread_local Cursor tCursor;
// The chunk of the thread's last address found in the pool: a list's
// items, released one by one, lie in a few chunks.
struct LastFound {
    uintptr_t start;
    uint64_t generation;
};
thread_local LastFound tLastFound;

// Lists a chunk. A list that cannot grow ends the run through the
// program's new-handler, as every failed allocation does.
void ListChunk(char* chunk) {
    Chunks& chunks = TheChunks();
    std::lock_guard<std::mutex> hold(chunks.lock);
    auto start = reinterpret_cast<uintptr_t>(chunk);
    chunks.starts.insert(std::upper_bound(chunks.starts.begin(), chunks.starts.end(), start),
                         start);
    mChunkCount.store(chunks.starts.size(), std::memory_order_release);
}

}  // namespace

void* BumpPoolTake(size_t bytes) {
    if (bytes > kBumpPoolLargest) return malloc(bytes);
    const size_t size = bytes == 0 ? 8 : (bytes + 7) & ~static_cast<size_t>(7);
    Cursor& cursor = tCursor;
    const uint64_t generation = mGeneration.load(std::memory_order_relaxed);
    if (cursor.generation != generation) cursor = {nullptr, nullptr, generation};
    if (static_cast<size_t>(cursor.end - cursor.at) < size) {
        auto* chunk = static_cast<char*>(BigBlockTake(kChunk));
        if (chunk == nullptr) return malloc(bytes);
        ListChunk(chunk);
        // What was left of the chunk before stays unused: less than one
        // block of the largest size.
        cursor.at = chunk;
        cursor.end = chunk + kChunk;
    }
    void* block = cursor.at;
    cursor.at += size;
    return block;
}

int BumpPoolHolds(const void* block) {
    if (mChunkCount.load(std::memory_order_acquire) == 0) return 0;
    auto address = reinterpret_cast<uintptr_t>(block);
    const uint64_t generation = mGeneration.load(std::memory_order_relaxed);
    LastFound& last = tLastFound;
    if (last.generation == generation + 1 && address - last.start < kChunk) return 1;
    Chunks& chunks = TheChunks();
    std::lock_guard<std::mutex> hold(chunks.lock);
    auto after = std::upper_bound(chunks.starts.begin(), chunks.starts.end(), address);
    if (after == chunks.starts.begin() || address - *(after - 1) >= kChunk) return 0;
    // Stored one up, so that the zeroed record of a new thread matches no
    // generation.
    last = {*(after - 1), generation + 1};
    return 1;
}

uint64_t BumpPoolGeneration() {
    return mGeneration.load(std::memory_order_relaxed);
}

void BumpPoolReleaseAll() {
    Chunks& chunks = TheChunks();
    std::lock_guard<std::mutex> hold(chunks.lock);
    // The starts are kept as integers so that an address can be placed
    // among them; each came from a pointer of BigBlockAcquire's.
    for (uintptr_t start : chunks.starts) {
        void* chunk = reinterpret_cast<void*>(start);  // NOLINT(performance-no-int-to-ptr)
        BigBlockRelease(chunk, kChunk);
    }
    chunks.starts.clear();
    chunks.starts.shrink_to_fit();
    mChunkCount.store(0, std::memory_order_release);
    mGeneration.fetch_add(1, std::memory_order_relaxed);
}

#endif

}  // namespace tw
