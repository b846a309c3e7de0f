// Handing out the decoded text of a compressed log in blocks, one window
// of the decoder at a time, keeping the window before it.
#include "logsource/compressed_reading.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tw {

static CompressedReading* StartReading(Decoder* decoder);
static int NextWindow(CompressedReading* reading);

CompressedReading* CompressedReadingOpen(Compression kind, int fd) {
    return StartReading(DecoderOpen(kind, fd));
}

CompressedReading* CompressedReadingOpenGzip(int fd, GzipInflater inflater) {
    return StartReading(DecoderOpenGzip(fd, inflater));
}

void CompressedReadingClose(CompressedReading* reading) {
    if (reading == nullptr) return;
    DecoderClose(reading->decoder);
    free(reading);
}

size_t CompressedReadingTake(CompressedReading* reading, unsigned char* out, size_t cap) {
    if (reading->pos == reading->len[reading->current] && !NextWindow(reading)) return 0;
    size_t left = reading->len[reading->current] - reading->pos;
    size_t n = left < cap ? left : cap;
    memcpy(out, reading->window[reading->current] + reading->pos, n);
    reading->pos += n;
    return n;
}

void CompressedReadingDrain(CompressedReading* reading) {
    while (NextWindow(reading)) {
    }
    reading->pos = reading->len[reading->current];
}

size_t CompressedReadingTail(const CompressedReading* reading, unsigned char* out, size_t cap,
                             int* fromStart) {
    const int cur = reading->current;
    const size_t curLen = reading->len[cur];
    const size_t prevLen = reading->len[1 - cur];
    size_t fromCur = curLen < cap ? curLen : cap;
    size_t fromPrev = prevLen < cap - fromCur ? prevLen : cap - fromCur;
    memcpy(out, reading->window[1 - cur] + (prevLen - fromPrev), fromPrev);
    memcpy(out + fromPrev, reading->window[cur] + (curLen - fromCur), fromCur);
    const size_t total = fromPrev + fromCur;
    *fromStart = static_cast<int64_t>(total) == reading->decoded;
    return total;
}

static CompressedReading* StartReading(Decoder* decoder) {
    if (decoder == nullptr) return nullptr;
    // Not zeroed: the windows are written before they are read.
    auto* reading = static_cast<CompressedReading*>(malloc(sizeof(CompressedReading)));
    if (reading == nullptr) {
        DecoderClose(decoder);
        return nullptr;
    }
    reading->decoder = decoder;
    reading->len[0] = reading->len[1] = 0;
    reading->current = 0;
    reading->pos = 0;
    reading->decoded = 0;
    return reading;
}

// Decodes the next window into the one not in use; the last window stays
// current when nothing more comes, so that its text is kept.
static int NextWindow(CompressedReading* reading) {
    const int next = 1 - reading->current;
    size_t got = DecoderRead(reading->decoder, reading->window[next], kDecodeWindowSize);
    if (got == 0) return 0;
    reading->len[next] = got;
    reading->current = next;
    reading->pos = 0;
    reading->decoded += static_cast<int64_t>(got);
    return 1;
}

}  // namespace tw
