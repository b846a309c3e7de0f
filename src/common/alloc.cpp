// The one way out after a failed allocation.
#include "common/alloc.h"

#include <cstdlib>

namespace tw {

void OutOfMemory() {
    exit(1);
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
