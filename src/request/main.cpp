// The program's entry: one process serves one report request.
#include <sys/resource.h>
#include <sys/types.h>

#include "common/alloc.h"
#include "common/run_parts.h"
#include "request/request_flow.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__GLIBC__)
static constexpr int kTrimThreshold = 1024 * 1024;
// Under an address-space limit the pad is at most this share of it: a pad
// of a whole heap per arena and thread would take the limit long before
// the counts do.
static constexpr rlim_t kPadShareOfLimit = 64;

// The top pad: a whole arena heap, or less under an address-space limit.
static int TopPad() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return static_cast<int>(tw::kArenaHeap);
    rlim_t pad = limit.rlim_cur / kPadShareOfLimit;
    return pad < tw::kArenaHeap ? static_cast<int>(pad) : static_cast<int>(tw::kArenaHeap);
}
#endif

// The allocator's settings, for the whole process and before its first
// allocation, whatever number of threads the run reads on.
static void TuneAllocator() {
#if defined(__GLIBC__)
    // Each reading thread allocates from an arena of its own, and the
    // library's moving threshold keeps large blocks (the tables a merge
    // outgrows) in those arenas once freed, where no other thread can use
    // them: a fixed threshold hands their memory back.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // A thread's arena heap is made writable a page at a time as it grows,
    // and each such step changes the process's mappings, which stops the
    // other threads and their page faults for a moment. A top pad as large
    // as a heap has each one made writable whole (address space only: a
    // page takes memory when first written).
    mallopt(M_TOP_PAD, TopPad());
#endif
}

// Logs of 2 GiB and more are common; the build defines _FILE_OFFSET_BITS=64
// so that a 32-bit build opens and seeks them too.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

int main(int argc, char** argv) {
    TuneAllocator();
    // A failed new ends the run as a failed malloc does, on any thread.
    tw::EndOnFailedNew();
    return tw::RunTallywhirl(argc, argv);
}
