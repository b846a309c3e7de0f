// Handing out the decoded text of a compressed log in blocks, one window
// of the decoder at a time, keeping the window before it. A helper thread
// decodes ahead, so that the decoding (a third of the reading of an xz
// log) runs beside the counting instead of before it.
#include "logsource/compressed_reading.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "common/alloc.h"

namespace tw {

// The ring of windows: the one being handed out, the one before it (for
// the tail) and two that the helper may fill ahead.
static constexpr int64_t kWindows = 4;

struct DecodedWindow {
    unsigned char data[kDecodeWindowSize];
    size_t len;
    int64_t bytesIn;  // the decoder's input count once it was filled
};

struct CompressedReading {
    Decoder* decoder;
    DecodedWindow windows[kWindows];
    // The reader's side.
    int64_t current = -1;  // the window being handed out; -1 before the first
    size_t pos = 0;        // its next byte
    int64_t decoded = 0;
    int atEnd = 0;               // Take found no more windows
    int64_t bytesInCounted = 0;  // given out by CompressedReadingNewBytesIn
    // Shared with the helper under lock.
    std::mutex lock;
    std::condition_variable changed;
    int64_t produced = 0;  // windows filled
    int ended = 0;         // the decoder gave no more
    int fault = 0;
    int64_t endBytesIn = 0;  // the input count at the decoder's end
    int stop = 0;
    int helperState = 0;  // 0 not started, 1 running, -1 none to be had
    std::thread helper;
};

static CompressedReading* StartReading(Decoder* decoder);
static int NextWindow(CompressedReading* reading);
static int FillWindow(CompressedReading* reading, int64_t index);
static void DecodeAhead(CompressedReading* reading);
static void StartHelper(CompressedReading* reading);

CompressedReading* CompressedReadingOpen(Compression kind, int fd) {
    return StartReading(DecoderOpen(kind, fd));
}

CompressedReading* CompressedReadingOpenGzip(int fd, GzipInflater inflater) {
    return StartReading(DecoderOpenGzip(fd, inflater));
}

void CompressedReadingClose(CompressedReading* reading) {
    if (reading == nullptr) return;
    if (reading->helperState == 1) {
        {
            std::lock_guard<std::mutex> hold(reading->lock);
            reading->stop = 1;
        }
        reading->changed.notify_all();
        reading->helper.join();
    }
    DecoderClose(reading->decoder);
    delete reading;
}

size_t CompressedReadingTake(CompressedReading* reading, unsigned char* out, size_t cap) {
    if (reading->current < 0 || reading->pos == reading->windows[reading->current % kWindows].len) {
        if (!NextWindow(reading)) return 0;
    }
    const DecodedWindow& window = reading->windows[reading->current % kWindows];
    size_t left = window.len - reading->pos;
    size_t n = left < cap ? left : cap;
    memcpy(out, window.data + reading->pos, n);
    reading->pos += n;
    return n;
}

void CompressedReadingDrain(CompressedReading* reading) {
    while (NextWindow(reading)) {
    }
    if (reading->current >= 0) reading->pos = reading->windows[reading->current % kWindows].len;
}

size_t CompressedReadingTail(const CompressedReading* reading, unsigned char* out, size_t cap,
                             int* fromStart) {
    *fromStart = 1;
    if (reading->current < 0) return 0;
    const DecodedWindow& cur = reading->windows[reading->current % kWindows];
    size_t fromCur = cur.len < cap ? cur.len : cap;
    size_t fromPrev = 0;
    if (reading->current > 0) {
        const DecodedWindow& prev = reading->windows[(reading->current - 1) % kWindows];
        fromPrev = prev.len < cap - fromCur ? prev.len : cap - fromCur;
        memcpy(out, prev.data + (prev.len - fromPrev), fromPrev);
    }
    memcpy(out + fromPrev, cur.data + (cur.len - fromCur), fromCur);
    const size_t total = fromPrev + fromCur;
    *fromStart = static_cast<int64_t>(total) == reading->decoded;
    return total;
}

int64_t CompressedReadingDecoded(const CompressedReading* reading) {
    return reading->decoded;
}

int64_t CompressedReadingBytesIn(const CompressedReading* reading) {
    if (reading->atEnd) return reading->endBytesIn;
    return reading->current < 0 ? 0 : reading->windows[reading->current % kWindows].bytesIn;
}

int64_t CompressedReadingNewBytesIn(CompressedReading* reading) {
    const int64_t in = CompressedReadingBytesIn(reading);
    const int64_t added = in > reading->bytesInCounted ? in - reading->bytesInCounted : 0;
    if (added > 0) reading->bytesInCounted = in;
    return added;
}

int CompressedReadingFault(const CompressedReading* reading) {
    return reading->atEnd ? reading->fault : 0;
}

int CompressedReadingFd(const CompressedReading* reading) {
    return DecoderFd(reading->decoder);
}

static CompressedReading* StartReading(Decoder* decoder) {
    if (decoder == nullptr) return nullptr;
    auto* reading = new (std::nothrow) CompressedReading();
    if (reading == nullptr) OutOfMemory();
    reading->decoder = decoder;
    return reading;
}

// Moves the reader to the next window, decoded by the helper or, without
// one, here; 0 when the decoder gave no more.
static int NextWindow(CompressedReading* reading) {
    if (reading->atEnd) return 0;
    if (reading->helperState == 0) StartHelper(reading);
    const int64_t next = reading->current + 1;
    if (reading->helperState == 1) {
        std::unique_lock<std::mutex> hold(reading->lock);
        reading->changed.wait(
            hold, [reading, next] { return reading->produced > next || reading->ended; });
        if (reading->produced <= next) {
            reading->atEnd = 1;
            return 0;
        }
        reading->current = next;
        hold.unlock();
        // The helper may now fill the window before the previous one.
        reading->changed.notify_all();
    } else {
        if (!FillWindow(reading, next)) {
            reading->atEnd = 1;
            return 0;
        }
        reading->current = next;
    }
    reading->pos = 0;
    reading->decoded += static_cast<int64_t>(reading->windows[next % kWindows].len);
    return 1;
}

// Decodes window index into its slot; 0 at the decoder's end, which is
// then recorded.
static int FillWindow(CompressedReading* reading, int64_t index) {
    DecodedWindow* window = &reading->windows[index % kWindows];
    size_t got = DecoderRead(reading->decoder, window->data, sizeof window->data);
    const int64_t bytesIn = DecoderBytesIn(reading->decoder);
    std::lock_guard<std::mutex> hold(reading->lock);
    if (got == 0) {
        reading->ended = 1;
        reading->fault = DecoderFault(reading->decoder);
        reading->endBytesIn = bytesIn;
        return 0;
    }
    window->len = got;
    window->bytesIn = bytesIn;
    reading->produced = index + 1;
    return 1;
}

// The helper's loop: fills the window after the last one while it is
// neither the reader's nor the one before it.
static void DecodeAhead(CompressedReading* reading) {
    for (;;) {
        int64_t index;
        {
            std::unique_lock<std::mutex> hold(reading->lock);
            reading->changed.wait(hold, [reading] {
                return reading->stop || reading->produced < reading->current + kWindows - 1;
            });
            if (reading->stop) return;
            index = reading->produced;
        }
        const int more = FillWindow(reading, index);
        reading->changed.notify_all();
        if (!more) return;
    }
}

static void StartHelper(CompressedReading* reading) {
    try {
        reading->helper = std::thread(DecodeAhead, reading);
        reading->helperState = 1;
    } catch (const std::system_error&) {
        // No thread to be had: the reader decodes each window itself.
        reading->helperState = -1;
    }
}

}  // namespace tw
