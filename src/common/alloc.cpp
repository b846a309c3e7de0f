// The one way out after a failed allocation.
#include "common/alloc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace tw {

void OutOfMemory() {
    // The reading and the merges allocate on several threads, so this may
    // run on one while the others still count. exit would run the exit
    // handlers and the static destructors under their feet; _exit ends
    // every thread at once and touches nothing shared but the streams,
    // whose locks make the flush safe. The flush keeps what exit gave: the
    // part of the page already written reaches the server, and the line
    // after it says why the page stops there. write, not stdio: the line
    // must not need the memory that is gone.
    fflush(nullptr);
    static const char kLine[] = "tallywhirl: out of memory\n";
    ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)written;
    _exit(1);
}

void EndOnFailedNew() {
    std::set_new_handler(OutOfMemory);
}

void* CheckedMalloc(size_t size) {
    void* block = malloc(size == 0 ? 1 : size);
    if (block == nullptr) OutOfMemory();
    return block;
}

void* CheckedCalloc(size_t count, size_t size) {
    void* block = calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block == nullptr) OutOfMemory();
    return block;
}

}  // namespace tw
