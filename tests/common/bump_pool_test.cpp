#include "common/bump_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/big_block.h"

namespace tw {
namespace {

#if defined(TW_BIG_BLOCKS_FROM_MALLOC)
constexpr int kPooled = 0;  // every block is the allocator's here
#else
constexpr int kPooled = 1;
#endif

class BumpPoolTest : public ::testing::Test {
   protected:
    void SetUp() override { BumpPoolReleaseAll(); }
    void TearDown() override { BumpPoolReleaseAll(); }
};

// Blocks are aligned, whole and apart; the pool knows its own and only
// them, and forgets them all at a release. A block too large for it is the
// allocator's, to be freed as usual.
TEST_F(BumpPoolTest, BlocksAreApartAndKnownUntilReleased) {
    struct Case {
        size_t bytes;
        int pooled;
    } cases[] = {{0, kPooled},
                 {1, kPooled},
                 {8, kPooled},
                 {300, kPooled},
                 {kBumpPoolLargest, kPooled},
                 {kBumpPoolLargest + 1, 0}};
    std::vector<unsigned char*> taken;
    for (int round = 0; round < 2000; round++) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bytes);
            auto* block = static_cast<unsigned char*>(BumpPoolTake(c.bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
            EXPECT_EQ(BumpPoolHolds(block), c.pooled);
            if (c.bytes > 0) {
                EXPECT_EQ(BumpPoolHolds(block + c.bytes - 1), c.pooled);
            }
            memset(block, static_cast<int>(taken.size() & 0xFF), c.bytes);
            taken.push_back(block);
        }
    }
    // No block was written over by a later one (some 5 MiB in all: several
    // of the pool's large blocks).
    for (size_t i = 0; i < taken.size(); i++) {
        size_t bytes = cases[i % (sizeof cases / sizeof cases[0])].bytes;
        for (size_t b = 0; b < bytes; b++) {
            if (taken[i][b] != (i & 0xFF)) {
                ADD_FAILURE() << "block " << i << " overwritten at " << b;
                return;
            }
        }
    }
    int local = 0;
    void* own = malloc(16);
    EXPECT_EQ(BumpPoolHolds(&local), 0);
    EXPECT_EQ(BumpPoolHolds(own), 0);
    free(own);
    for (size_t i = 0; i < taken.size(); i++) {
        if (!BumpPoolHolds(taken[i])) free(taken[i]);
    }
    // The pool's ones were not freed above (the allocator would have
    // failed on them); after the release none is the pool's any more, and
    // the next take starts on a fresh block.
    BumpPoolReleaseAll();
    EXPECT_EQ(BumpPoolHolds(taken[0]), 0);
    void* fresh = BumpPoolTake(16);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(BumpPoolHolds(fresh), kPooled);
    if (!kPooled) free(fresh);
}

// Threads carve at once, each from blocks of its own: every thread reads
// back what it wrote, and each sees the others' blocks as the pool's.
TEST_F(BumpPoolTest, ThreadsCarveApart) {
    constexpr int kThreads = 8;
    constexpr int kBlocks = 20000;
    std::vector<std::vector<uint32_t*>> blocks(kThreads);
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t, &blocks, &wrong] {
            for (int i = 0; i < kBlocks; i++) {
                size_t words = 1 + (i * 7 + t) % 40;
                auto* block = static_cast<uint32_t*>(BumpPoolTake(words * sizeof(uint32_t)));
                if (block == nullptr) {
                    wrong[t]++;
                    continue;
                }
                block[0] = static_cast<uint32_t>(words);
                for (size_t w = 1; w < words; w++) block[w] = static_cast<uint32_t>(t);
                blocks[t].push_back(block);
            }
            for (uint32_t* block : blocks[t]) {
                for (uint32_t w = 1; w < block[0]; w++)
                    wrong[t] += block[w] != static_cast<uint32_t>(t);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; t++) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        ASSERT_EQ(blocks[t].size(), static_cast<size_t>(kBlocks));
        EXPECT_EQ(BumpPoolHolds(blocks[t].front()), kPooled);
        EXPECT_EQ(BumpPoolHolds(blocks[t].back()), kPooled);
    }
    if (!kPooled) {
        for (auto& own : blocks) {
            for (uint32_t* block : own) free(block);
        }
    }
}

}  // namespace
}  // namespace tw
