// The released large blocks wait in a list per power of two, their pages
// handed back with MADV_DONTNEED: that changes no mapping, so it does not
// take the process's mapping lock for writing as munmap does, and a fresh
// block's pages read as zero again.
#include "common/big_block.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if !defined(TW_BIG_BLOCKS_FROM_MALLOC)
#include <sys/mman.h>
#endif

namespace tw {

#if defined(TW_BIG_BLOCKS_FROM_MALLOC)

void* BigBlockTake(size_t bytes) {
    return malloc(bytes == 0 ? 1 : bytes);
}

void BigBlockRelease(void* block, size_t) {
    free(block);
}

#else

namespace {

constexpr int kClasses = 48;
// Blocks kept per size; more than that many released at once are unmapped.
constexpr size_t kKeptPerClass = 64;

struct Kept {
    std::mutex lock;
    std::vector<void*> blocks[kClasses];
};

Kept& TheKept() {
    // Never destroyed: a thread may release a block while the process ends.
    static Kept* kept = new Kept;
    return *kept;
}

// The power of two a large block of bytes is mapped at; -1 beyond them all.
int ClassOf(size_t bytes) {
    int c = 0;
    while (c < kClasses && (size_t{1} << c) < bytes) c++;
    return c < kClasses ? c : -1;
}

}  // namespace

void* BigBlockTake(size_t bytes) {
    if (bytes < kBigBlockFrom) return malloc(bytes == 0 ? 1 : bytes);
    int c = ClassOf(bytes);
    if (c < 0) return nullptr;
    Kept& kept = TheKept();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        std::vector<void*>& blocks = kept.blocks[c];
        if (!blocks.empty()) {
            void* block = blocks.back();
            blocks.pop_back();
            return block;
        }
    }
    void* block =
        mmap(nullptr, size_t{1} << c, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void BigBlockRelease(void* block, size_t bytes) {
    if (block == nullptr) return;
    if (bytes < kBigBlockFrom) {
        free(block);
        return;
    }
    int c = ClassOf(bytes);
    if (c < 0) return;  // never taken
    const size_t size = size_t{1} << c;
    bool kept = false;
    if (madvise(block, size, MADV_DONTNEED) == 0) {
        Kept& all = TheKept();
        std::lock_guard<std::mutex> hold(all.lock);
        std::vector<void*>& blocks = all.blocks[c];
        if (blocks.size() < kKeptPerClass) {
            // A list that cannot grow ends the run through the program's
            // new-handler, as every failed allocation does.
            blocks.push_back(block);
            kept = true;
        }
    }
    if (!kept) munmap(block, size);
}

#endif

}  // namespace tw
