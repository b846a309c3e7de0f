#include "common/big_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace tw {
namespace {

// A block is writable to its last byte, small and large alike, and a
// large block kept and taken again reads as zero, as a fresh one does: its
// memory went back to the system on release. (Under AddressSanitizer the
// blocks are the allocator's, and another block comes back.)
TEST(BigBlockTest, BlocksAreWholeAndAReusedLargeBlockIsClean) {
    for (size_t bytes : {size_t{1}, size_t{4096}, kBigBlockFrom - 8, kBigBlockFrom,
                         kBigBlockFrom + 1, size_t{3} << 20}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(BigBlockTake(bytes));
        ASSERT_NE(block, nullptr);
        memset(block, 0xA5, bytes);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        BigBlockRelease(block, bytes);
    }
    const size_t bytes = size_t{1} << 20;
    auto* first = static_cast<unsigned char*>(BigBlockTake(bytes));
    ASSERT_NE(first, nullptr);
    memset(first, 0xFF, bytes);
    BigBlockRelease(first, bytes);
    auto* again = static_cast<unsigned char*>(BigBlockTake(bytes));
    ASSERT_NE(again, nullptr);
    if (again == first) {
        size_t dirty = 0;
        for (size_t i = 0; i < bytes; i++) dirty += again[i] != 0;
        EXPECT_EQ(dirty, 0u);
    }
    BigBlockRelease(again, bytes);
    BigBlockRelease(nullptr, bytes);
}

// Threads take and release blocks of a few sizes at once, as the counting
// threads and a merge's helpers do; no block is handed to two of them.
TEST(BigBlockTest, ThreadsNeverShareABlock) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::vector<int> clashes(kThreads, 0);
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t, &clashes] {
            for (int round = 0; round < kRounds; round++) {
                const size_t bytes = kBigBlockFrom << (round % 3);
                auto* block = static_cast<uint32_t*>(BigBlockTake(bytes));
                if (block == nullptr) continue;
                const uint32_t mark = static_cast<uint32_t>(t * kRounds + round + 1);
                block[0] = mark;
                block[bytes / sizeof(uint32_t) - 1] = mark;
                std::this_thread::yield();
                if (block[0] != mark || block[bytes / sizeof(uint32_t) - 1] != mark) clashes[t]++;
                BigBlockRelease(block, bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; t++) EXPECT_EQ(clashes[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace tw
