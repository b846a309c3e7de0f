// The one way out after a failed allocation.
#pragma once

#include <cstddef>

namespace tw {

// Ends the process with status 1 and no page: nothing sensible can be
// written once memory is gone. Every module that cannot go on without the
// memory it asked for calls this (or the checked forms below).
[[noreturn]] void OutOfMemory();

// malloc and calloc that never return null: a failure ends the process
// through OutOfMemory.
void* CheckedMalloc(size_t size);
void* CheckedCalloc(size_t count, size_t size);

}  // namespace tw
