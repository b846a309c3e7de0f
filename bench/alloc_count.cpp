// Wraps the C library's allocator entry points with a counter. glibc exports
// its own implementations under __libc_* names, so the wrappers forward to
// them without a dlsym lookup (which would itself allocate).
#include "alloc_count.h"

#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void __libc_free(void* ptr);
}

static uint64_t mAllocations = 0;

extern "C" void* malloc(size_t size) {
    mAllocations++;
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    mAllocations++;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* ptr, size_t size) {
    mAllocations++;
    return __libc_realloc(ptr, size);
}

extern "C" void free(void* ptr) {
    __libc_free(ptr);
}

namespace tw {

uint64_t AllocationCount() {
    return mAllocations;
}

}  // namespace tw
