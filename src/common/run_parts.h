// Work shared out over a few threads by part number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// The address space the allocator reserves for each thread's arena (the
// library's largest arena heap on 64-bit platforms), whether or not the
// thread ever fills it.
constexpr size_t kArenaHeap = size_t{64} * 1024 * 1024;

// How many of threads reading threads the address-space limit (RLIMIT_AS)
// leaves room for, at least 1 and threads when there is no limit. Each
// reading thread comes with a merge helper, each of the two takes a stack
// and an arena, and they may use half of the limit: the rest is the
// counts'.
int ThreadsWithinAddressSpace(int threads);

// Threads kept for RunParts while one is alive, so that the many short
// calls of a run (each merge of two large lists makes three) hand their
// parts to threads that wait for them instead of starting threads of their
// own: starting one maps a stack and clears its thread storage, and the
// library gives each new thread a new arena, all of it changes of the
// mappings that stop the process's other threads for a moment. One set at
// a time, made and ended by one thread; a RunParts running when it ends
// must have returned.
class PartHelpers {
   public:
    // Starts up to threads helpers (fewer when the system has no more),
    // each of which runs atStart (when not null) first and takes no part
    // when it returns 0 (its arena could not be had); returns once all have
    // run it.
    PartHelpers(int threads, int (*atStart)());
    ~PartHelpers();
    PartHelpers(const PartHelpers&) = delete;
    PartHelpers& operator=(const PartHelpers&) = delete;
};

// Runs run(arg, 0) to run(arg, parts - 1) and returns when all have
// returned: part 0 and any part no other thread has taken on this thread,
// the others on the helpers while a PartHelpers is alive, else each on a
// thread of its own (or here, when no thread is to be had). Parts may run
// RunParts themselves.
void RunPartsOf(int parts, void (*run)(void* arg, int part), void* arg);

template <typename Work>
void RunParts(int parts, const Work& work) {
    RunPartsOf(
        parts, [](void* arg, int part) { (*static_cast<const Work*>(arg))(part); },
        const_cast<Work*>(&work));
}

// The first of count things that part p of parts takes; part p takes
// PartStart(count, p, parts) up to PartStart(count, p + 1, parts).
inline uint32_t PartStart(uint32_t count, int p, int parts) {
    return static_cast<uint32_t>(static_cast<uint64_t>(count) * static_cast<uint64_t>(p) /
                                 static_cast<uint64_t>(parts));
}

}  // namespace tw
