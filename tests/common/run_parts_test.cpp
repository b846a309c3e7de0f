#include "common/run_parts.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tw {
namespace {

// Every part of every call runs once, whether threads of its own or kept
// helpers run them, and a part may share its own work out again: the
// merges do, a list per part and its look-ups over parts of their own.
TEST(RunPartsTest, EveryPartRunsOnceAlsoWhenPartsRunPartsThemselves) {
    for (int helpers : {-1, 0, 1, 3, 8}) {
        SCOPED_TRACE(helpers);
        std::atomic<int> started{0};
        PartHelpers* kept = nullptr;
        if (helpers >= 0) kept = new PartHelpers(helpers, nullptr);
        std::vector<std::atomic<int>> runs(5 * 7);
        RunParts(5, [&runs](int outer) {
            RunParts(7, [&runs, outer](int inner) { runs[outer * 7 + inner]++; });
        });
        for (int i = 0; i < 5 * 7; i++) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
        // Many calls in a row, as a run makes them, each done on return.
        for (int call = 0; call < 200; call++) {
            std::atomic<int> parts{0};
            RunParts(1 + call % 9, [&parts](int) { parts++; });
            ASSERT_EQ(parts.load(), 1 + call % 9);
        }
        RunParts(0, [&started](int) { started++; });
        EXPECT_EQ(started.load(), 0);
        delete kept;
    }
}

// The start hook runs on each helper before the helpers are in place, so
// that what it sets up per thread (an allocator arena) exists when the
// constructor returns; the parts then run on those helpers and here.
TEST(RunPartsTest, HelpersRunTheStartHookFirstAndTakeTheParts) {
    static std::mutex lock;
    static std::set<std::thread::id> hooked;
    hooked.clear();
    {
        PartHelpers kept(3, [] {
            std::lock_guard<std::mutex> hold(lock);
            hooked.insert(std::this_thread::get_id());
            return 1;
        });
        std::set<std::thread::id> ranOn;
        {
            std::lock_guard<std::mutex> hold(lock);
            EXPECT_EQ(hooked.size(), 3u);
        }
        // Parts that wait for one another can only finish when the helpers
        // take them beside this thread.
        std::atomic<int> arrived{0};
        RunParts(4, [&](int) {
            {
                std::lock_guard<std::mutex> hold(lock);
                ranOn.insert(std::this_thread::get_id());
            }
            arrived++;
            while (arrived.load() < 4) std::this_thread::yield();
        });
        EXPECT_EQ(ranOn.size(), 4u);
        ranOn.erase(std::this_thread::get_id());
        for (const std::thread::id& id : ranOn) EXPECT_EQ(hooked.count(id), 1u);
    }
}

// Helpers whose start hook fails (no arena to be had) take no part: every
// part then runs on the calling thread, and the call still returns.
TEST(RunPartsTest, HelpersWhoseStartHookFailsTakeNoPart) {
    PartHelpers kept(3, [] { return 0; });
    std::set<std::thread::id> ranOn;
    std::mutex lock;
    int ran = 0;
    RunParts(6, [&](int) {
        std::lock_guard<std::mutex> hold(lock);
        ranOn.insert(std::this_thread::get_id());
        ran++;
    });
    EXPECT_EQ(ran, 6);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn.count(std::this_thread::get_id()), 1u);
}

// The threads an address-space limit leaves room for, each of them with a
// merge helper, a stack and a 64 MiB arena, in half the limit: one under
// 400,000 KiB whatever the stack, all under a limit far above their needs
// or none at all. The limit is set in a child, so this process keeps its own.
TEST(RunPartsTest, ThreadsWithinAddressSpace) {
    struct Case {
        const char* label;
        rlim_t limit;
        int threads;
        int want;
    } cases[] = {
        {"400,000 KiB", rlim_t{400000} * 1024, 15, 1},
        {"64 GiB", rlim_t{64} << 30, 16, 16},
        {"no limit", RLIM_INFINITY, 15, 15},
        {"one thread asked", rlim_t{400000} * 1024, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(
            {
                struct rlimit limit;
                getrlimit(RLIMIT_AS, &limit);
                limit.rlim_cur = c.limit;
                if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
                _exit(ThreadsWithinAddressSpace(c.threads));
            },
            ::testing::ExitedWithCode(c.want), "");
    }
}

}  // namespace
}  // namespace tw
