#include "common/run_parts.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tw
