// The progress line on standard error: rewritten in place with a carriage
// return, padded with blanks over the longer line it replaces.
#include "common/progress.h"

#include <unistd.h>

#include <atomic>
#include <ctime>

#include "common/number.h"
#include "common/text.h"

namespace tw {

// A report that takes less than this shows no line at all.
constexpr int64_t kFirstWriteMs = 1000;
// Four writes a second look live and cost nothing measurable.
constexpr int64_t kWriteIntervalMs = 250;

// The terminal line is one per process, as the terminal is.
static FILE* mpStream = nullptr;
static int mActive = 0;
static int32_t mCalls = 0;
static int64_t mStartMs = 0;
static int64_t mLastWriteMs = 0;
static size_t mShownLen = 0;  // length of the line now on the terminal
// What the readers of a run on threads have read so far; process-wide as
// the line is.
static std::atomic<int64_t> mSharedBytes{0};
static std::atomic<int32_t> mSharedHits{0};

static int64_t NowMs();

void ProgressReset() {
    mpStream = nullptr;
    mActive = 0;
    mCalls = 0;
    mStartMs = 0;
    mLastWriteMs = 0;
    mShownLen = 0;
    mSharedBytes.store(0);
    mSharedHits.store(0);
}

void ProgressStart(int commandLine) {
    ProgressStartOn(stderr, isatty(STDERR_FILENO), commandLine, NowMs());
}

void ProgressStartOn(FILE* stream, int isTerminal, int commandLine, int64_t nowMs) {
    ProgressReset();
    if (stream == nullptr || stream == stdout || !isTerminal || !commandLine) return;
    mpStream = stream;
    mActive = 1;
    mStartMs = nowMs;
}

int ProgressActive() {
    return mActive;
}

void ProgressCountShared(int64_t bytes, int32_t hits) {
    mSharedBytes.fetch_add(bytes, std::memory_order_relaxed);
    mSharedHits.fetch_add(hits, std::memory_order_relaxed);
}

void ProgressShowShared(int32_t files) {
    if (!mActive) return;
    const int64_t bytes = mSharedBytes.load(std::memory_order_relaxed);
    SuperLong total{static_cast<uint32_t>(bytes / 1000000000),
                    static_cast<uint32_t>(bytes % 1000000000)};
    ProgressUpdateAt(files, total, mSharedHits.load(std::memory_order_relaxed), NowMs());
}

void ProgressUpdate(int32_t files, SuperLong bytes, int32_t hits) {
    if (!mActive) return;
    if (++mCalls < kProgressCallsPerClock) return;
    mCalls = 0;
    ProgressUpdateAt(files, bytes, hits, NowMs());
}

void ProgressUpdateAt(int32_t files, SuperLong bytes, int32_t hits, int64_t nowMs) {
    if (!mActive) return;
    if (nowMs - mStartMs < kFirstWriteMs) return;
    if (mShownLen > 0 && nowMs - mLastWriteMs < kWriteIntervalMs) return;
    mLastWriteMs = nowMs;

    // Grouped as the report header writes its figures, so that the line and
    // the finished report read alike.
    char hitText[kCommasSize];
    FormatWithCommas(hitText, hits < 0 ? 0 : hits, 0, 0);
    double mb = SuperLongToDouble(bytes.high, bytes.low) / 1048576.0;
    char line[128];
    FormatText(line, "Reading logs: %d file%s, %.1f MB, %s hit%s", files, files == 1 ? "" : "s", mb,
               hitText, hits == 1 ? "" : "s");

    size_t len = 0;
    while (line[len] != '\0') len++;
    // Blanks over the tail of a longer earlier line, then back to the end
    // of this one, so that the cursor rests after the figures.
    fputc('\r', mpStream);
    fputs(line, mpStream);
    if (len < mShownLen) {
        for (size_t i = len; i < mShownLen; i++) fputc(' ', mpStream);
        fputc('\r', mpStream);
        fputs(line, mpStream);
    }
    fflush(mpStream);
    if (len > mShownLen) mShownLen = len;
}

void ProgressEnd() {
    if (mActive && mShownLen > 0) {
        fputc('\r', mpStream);
        for (size_t i = 0; i < mShownLen; i++) fputc(' ', mpStream);
        fputc('\r', mpStream);
        fflush(mpStream);
    }
    ProgressReset();
}

static int64_t NowMs() {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace tw
