// What the reading of a listed log found, kept for the summary file that
// is written after the reading: a fault that stopped it early, and, for a
// compressed log dated by its reading, the end of its text.
#pragma once

#include <atomic>
#include <cstddef>

namespace tw {

// Bytes of a compressed log's end kept by its reading for its last date.
constexpr size_t kDatingTailSize = size_t{16} * 1024;

struct ReadingNote {
    // Why the reading stopped before the log's end (an errno or a reason
    // code of decoder.h); 0 none. The pieces of one log are read on several
    // threads, each of which may set it.
    std::atomic<int> fault{0};
    // Only for a log dated by its reading, which is read whole on one
    // thread: its last decoded bytes, once it was read.
    int wantsTail = 0;
    int tailTaken = 0;
    int tailFromStart = 0;  // the tail is the whole text
    unsigned char* tail = nullptr;
    size_t tailLen = 0;
};

}  // namespace tw
