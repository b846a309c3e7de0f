// The one way out after a failed allocation.
#pragma once

#include <cstddef>

namespace tw {

// Ends the process with status 1, no more page and the one line
// "tallywhirl: out of memory" on standard error: nothing sensible can be
// written once memory is gone. Every module that cannot go on without the
// memory it asked for calls this (or the checked forms below). Safe on any
// thread, also while others run: what the streams hold is flushed, and the
// process ends without exit handlers or static destructors.
[[noreturn]] void OutOfMemory();

// Has a failed operator new (a vector's growth, a thread's state) end the
// process through OutOfMemory instead of throwing std::bad_alloc, which a
// thread of the reading would turn into std::terminate. The program's entry
// calls it first.
void EndOnFailedNew();

// malloc and calloc that never return null: a failure ends the process
// through OutOfMemory.
void* CheckedMalloc(size_t size);
void* CheckedCalloc(size_t count, size_t size);

}  // namespace tw
