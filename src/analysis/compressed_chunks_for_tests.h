// Chunk sizes a test sets, so that a small compressed fixture is cut into
// many chunks and read in chunks at all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Chunks of about bytes decoded bytes, for compressed logs of at least
// minLog bytes; 0 and -1 give back the built-in sizes.
void SetChunkSizesForTests(size_t bytes, int64_t minLog);

}  // namespace tw
