// The out-of-memory exit: status 1 from any thread, the streams flushed,
// its one line on standard error after them, no exit handler run, and a failed operator new taking
// the same way out.
#include "common/alloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "../support/exit_guard.h"

#if defined(__SANITIZE_ADDRESS__)
#define TW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ASAN 1
#endif
#endif

namespace tw {
namespace {

// An exit handler that would change the status: it runs only when the
// process ends through exit.
static void StatusThreeAtExit() {
    fputs("exit handler ran", stderr);
    fflush(stderr);
    _exit(3);
}

// Text held in a fully buffered stream: it reaches the file only if the
// way out flushes.
static char gBuffer[4096];
static void BufferStderr(const char* text) {
    setvbuf(stderr, gBuffer, _IOFBF, sizeof gBuffer);
    fputs(text, stderr);
}

TEST(OutOfMemoryTest, EndsWithStatusOneAndTheStreamsFlushed) {
    TW_EXPECT_EXIT(
        {
            atexit(StatusThreeAtExit);
            BufferStderr("page so far");
            OutOfMemory();
        },
        1, "^page so fartallywhirl: out of memory\n$");
}

// A worker of the reading runs out while the main thread still counts:
// the whole process ends with status 1, and no exit handler runs under the
// thread that is still at work.
TEST(OutOfMemoryTest, FromAWorkerWhileAnotherThreadRuns) {
    TW_EXPECT_EXIT(
        {
            atexit(StatusThreeAtExit);
            BufferStderr("page so far");
            std::atomic<int> spins{0};
            std::thread worker([] { OutOfMemory(); });
            for (;;) spins.fetch_add(1);
        },
        1, "^page so fartallywhirl: out of memory\n$");
}

// A failed new ends the run as a failed malloc does. The size cannot be
// had (glibc refuses a block above PTRDIFF_MAX at once), so no limit of
// the machine decides the outcome.
TEST(OutOfMemoryTest, FailedNewTakesTheSameWayOut) {
#if defined(TW_ASAN)
    GTEST_SKIP() << "AddressSanitizer's allocator reports an impossible size itself";
#else
    TW_EXPECT_EXIT(
        {
            atexit(StatusThreeAtExit);
            EndOnFailedNew();
            volatile size_t size = static_cast<size_t>(1) << 62;
            char* volatile block = new char[size];
            block[0] = 1;
            fputs("allocated", stderr);
        },
        1, "^tallywhirl: out of memory\n$");
#endif
}

}  // namespace
}  // namespace tw
