// Reading the first and last dates of a log: a forward pass to the first
// dated line and backward windows to the last one for a plain log; a
// compressed one goes to compressed_dates.cpp. Each line is dated by the
// dialect's date field, as the hit parser reads it.
#include "logsource/log_dates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "logsource/compressed_dates.h"
#include "logsource/date_plausible.h"
#include "logsource/local_time.h"
#include "logsource/log_file.h"

namespace tw {

static constexpr long kDateWindow = 2000;
// A line that a single '!' starts may end a log but never begins one; "!!"
// lines are headers, which the dater reads for the dialect.
static int MayBeFirstLine(const char* line) {
    return line[0] != '!' || line[1] == '!';
}

// The summary keeps the times the stamps give read as local time; the GMT
// correction is made again whenever the dates are compared.
static void StoreDates(const LineDater* dater, int32_t first, int32_t last, LogSummaryItem* item) {
    item->firstTime = UncorrectGmtTime(&dater->settings, first);
    item->lastTime = UncorrectGmtTime(&dater->settings, last);
}

// The first plausible date from the file's start, the dialect learnt on
// the way; 0 without one.
static int32_t FirstDate(LineDater* dater, FILE* file) {
    LineBuf buf;
    while (ReadLineInto(file, &buf) > 0) {
        int mayBeFirst = MayBeFirstLine(buf.text);
        int32_t t = LineDaterTime(dater, buf.text);
        if (mayBeFirst && PlausibleFirst(t, dater->now)) return t;
    }
    return 0;
}

// Discards the partial line at the window's start, looking no further than
// the window's last byte but one: a line that starts later than that is not
// the window's to read. Without this bound every window of a long tail
// without a line break would read on to the end of the file, and the tail
// would cost time quadratic in its length. 1 when a line starts inside.
static int SkipPartialLine(FILE* file, off_t windowStart, off_t windowEnd) {
    for (off_t pos = windowStart; pos < windowEnd - 1; pos++) {
        int c = getc(file);
        if (c == EOF) return 0;
        if (c == '\r' || c == '\n') return 1;
    }
    return 0;
}

// Places the file at the first whole line that starts inside the window;
// -1 when seeking fails, 0 when no line starts inside.
static int SeekWindowStart(FILE* file, off_t windowStart, off_t windowEnd) {
    clearerr(file);
    // Only a partial line is dropped: when the byte before the window ends
    // a line, the line at its start is whole, and the next window back
    // would never reach it.
    int before = EOF;
    if (windowStart > 0) {
        if (fseeko(file, windowStart - 1, SEEK_SET) != 0) return -1;
        before = getc(file);
    } else if (fseeko(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    if (before == '\r' || before == '\n') return 1;
    return SkipPartialLine(file, windowStart, windowEnd);
}

// The last plausible date of the lines that start inside the window; 0
// without one. Each window is read in the dialect the first date was read
// in, whatever a later window's header lines changed.
static int32_t LastDateInWindow(LineDater* dater, const FormatState* dialect, FILE* file,
                                off_t windowEnd, int32_t first) {
    dater->parser.format = *dialect;
    LineBuf buf;
    int32_t last = 0;
    for (;;) {
        off_t pos = ftello(file);
        if (pos < 0 || pos > windowEnd - 1) break;
        if (ReadLineInto(file, &buf) == 0) break;
        int32_t t = LineDaterTime(dater, buf.text);
        if (PlausibleLast(t, first, dater->now)) last = t;
    }
    return last;
}

static int SameDialect(const FormatState* a, const FormatState* b) {
    return a->formatKnown == b->formatKnown && strcmp(a->knownFormat, b->knownFormat) == 0 &&
           a->curLogFormat == b->curLogFormat && a->w3cSepPending == b->w3cSepPending &&
           a->blankRuns == b->blankRuns;
}

// The last plausible date of the lines from the file's position to its
// end, read in the dialect as it stands; last when none is found.
static int32_t LastDateToEnd(LineDater* dater, FILE* file, int32_t first, int32_t last) {
    LineBuf buf;
    while (ReadLineInto(file, &buf) > 0) {
        int32_t t = LineDaterTime(dater, buf.text);
        if (PlausibleLast(t, first, dater->now)) last = t;
    }
    return last;
}

// The last plausible date, from windows read backwards from the file's
// end; the first when none is found. A window whose header lines changed
// the dialect has the windows after it, which gave no date in the old
// one, read again in the new one.
static int32_t LastDate(LineDater* dater, FILE* file, uint64_t listedSize, int32_t first) {
    const FormatState dialect = dater->parser.format;
    // The windows end at the file's real end, which may have grown since
    // the listing.
    struct stat st;
    off_t windowEnd = static_cast<off_t>(listedSize);
    if (fstat(fileno(file), &st) == 0 && st.st_size > windowEnd) windowEnd = st.st_size;
    while (windowEnd > 0) {
        off_t windowStart = windowEnd < kDateWindow ? 0 : windowEnd - kDateWindow;
        int found = SeekWindowStart(file, windowStart, windowEnd);
        if (found < 0) break;
        if (found) {
            int32_t last = LastDateInWindow(dater, &dialect, file, windowEnd, first);
            if (last != 0 && !SameDialect(&dater->parser.format, &dialect))
                return LastDateToEnd(dater, file, first, last);
            if (last != 0) return last;
        }
        windowEnd = windowStart;
    }
    return first;
}

int GetLogFileDateRangeFd(LineDater* dater, int fd, LogSummaryItem* item, uint64_t listedSize) {
    LineDaterStartLog(dater);
    // The caller keeps its descriptor: the readers work on a twin of it.
    if (lseek(fd, 0, SEEK_SET) != 0) return 0;
    int twin = dup(fd);
    if (twin < 0) return 0;
    FILE* file = fdopen(twin, "rb");
    if (file == nullptr) {
        close(twin);
        return 0;
    }
    if (LogSourceIsCompressedLog(file)) {
        // A compressed stream cannot seek back from its end: one pass.
        fclose(file);
        return GetCompressedLogDateRange(dater, fd, item);
    }
    int32_t first = FirstDate(dater, file);
    if (first != 0) StoreDates(dater, first, LastDate(dater, file, listedSize, first), item);
    fclose(file);
    return 1;
}

}  // namespace tw
