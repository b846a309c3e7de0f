// A compressed log read through its decoder: decoded windows handed out a
// block at a time, and the end of the decoded text kept for its dating.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logsource/decoder.h"

namespace tw {

// Two windows in turn, so that the last decoded bytes (at least one whole
// window's worth once the text is that long) are still in hand at the end.
struct CompressedReading {
    Decoder* decoder;
    unsigned char window[2][kDecodeWindowSize];
    size_t len[2];
    int current;      // the window being handed out
    size_t pos;       // its next byte
    int64_t decoded;  // bytes decoded so far
};

// Reads the compressed log open as fd (from its current position) as kind;
// the reading owns fd. Null when it cannot be started (fd closed).
CompressedReading* CompressedReadingOpen(Compression kind, int fd);
// The same for gzip with a chosen inflater, for tests that compare them.
CompressedReading* CompressedReadingOpenGzip(int fd, GzipInflater inflater);
void CompressedReadingClose(CompressedReading* reading);
// Up to cap next decoded bytes into out; 0 at the end or at a fault.
size_t CompressedReadingTake(CompressedReading* reading, unsigned char* out, size_t cap);
// Decodes the rest of the log without handing it out: the end of the text
// is then in hand.
void CompressedReadingDrain(CompressedReading* reading);
// Copies the last decoded bytes in order into out (at most cap) and says
// whether they are the whole text from its start; returns how many.
size_t CompressedReadingTail(const CompressedReading* reading, unsigned char* out, size_t cap,
                             int* fromStart);

}  // namespace tw
