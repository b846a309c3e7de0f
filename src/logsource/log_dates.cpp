// Reading the first and last dates of a log: a forward pass to the first
// dated line and backward windows to the last one for a plain log, one pass
// for a compressed one.
#include "logsource/log_dates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "logsource/guess_date.h"
#include "logsource/log_file.h"

namespace tw {

static constexpr long kDateWindow = 2000;
// A log's dates may run a little ahead of the clock (a zone, a skewed
// host); anything further is text that a visitor put into the line.
static constexpr int64_t kDateSlack = int64_t{24} * 60 * 60;

// A first date later than tomorrow is no log's own: one hostile request
// must not move the log out of every real range.
static int PlausibleFirst(int32_t t, time_t now) {
    return t != 0 && t != -1 && static_cast<int64_t>(t) <= static_cast<int64_t>(now) + kDateSlack;
}

// A last date is neither later than tomorrow nor more than a day before
// the log's first.
static int PlausibleLast(int32_t t, int32_t first, time_t now) {
    return PlausibleFirst(t, now) && static_cast<int64_t>(t) >= first - kDateSlack;
}

static void CompressedDates(const ReaderSettings* settings, gzFile gz, int32_t* first,
                            int32_t* last) {
    LineBuf buf;
    const char* line = buf.text;
    int32_t lastSeen = 0;
    time_t now = time(nullptr);
    while (ReadCompressedLine(gz, &buf) > 0) {
        // The rules of the two passes over a plain log: '#' lines never
        // count, "!!" lines neither, a single '!' only for the last date.
        if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
        int mayBeFirst = line[0] != '!';
        int32_t t = GuessDateTimeFromLine(settings, buf.text);
        if (*first == 0 && mayBeFirst && PlausibleFirst(t, now)) *first = t;
        if (*first != 0 && PlausibleLast(t, *first, now)) lastSeen = t;
    }
    gzclose(gz);
    // As in the backward pass, no last date is looked for without a first.
    if (*first != 0) *last = lastSeen;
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

int GetLogFileDateRangeFd(const ReaderSettings* settings, int fd, LogSummaryItem* item,
                          uint64_t listedSize) {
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
        int gzTwin = dup(fd);
        if (gzTwin < 0) return 0;
        gzFile gz = OpenCompressedLogFd(gzTwin);
        if (gz == nullptr) return 0;
        CompressedDates(settings, gz, &item->firstTime, &item->lastTime);
        return 1;
    }
    LineBuf buf;
    const char* line = buf.text;
    time_t now = time(nullptr);
    while (ReadLineInto(file, &buf) > 0) {
        if (line[0] == '#' || line[0] == '!') continue;
        int32_t t = GuessDateTimeFromLine(settings, buf.text);
        if (PlausibleFirst(t, now)) {
            item->firstTime = t;
            break;
        }
    }
    if (item->firstTime != 0) {
        // The windows end at the file's real end, which may have grown
        // since the listing.
        struct stat st;
        off_t windowEnd = static_cast<off_t>(listedSize);
        if (fstat(fileno(file), &st) == 0 && st.st_size > windowEnd) windowEnd = st.st_size;
        while (windowEnd > 0) {
            off_t windowStart = windowEnd < kDateWindow ? 0 : windowEnd - kDateWindow;
            clearerr(file);
            // Only a partial line is dropped: when the byte before the
            // window ends a line, the line at its start is whole, and the
            // next window back would never reach it.
            int before = EOF;
            if (windowStart > 0) {
                if (fseeko(file, windowStart - 1, SEEK_SET) != 0) break;
                before = getc(file);
            } else if (fseeko(file, 0, SEEK_SET) != 0) {
                break;
            }
            if (before != '\r' && before != '\n' &&
                !SkipPartialLine(file, windowStart, windowEnd)) {
                windowEnd = windowStart;
                continue;
            }
            for (;;) {
                off_t pos = ftello(file);
                if (pos < 0 || pos > windowEnd - 1) break;
                if (ReadLineInto(file, &buf) == 0) break;
                if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
                int32_t t = GuessDateTimeFromLine(settings, buf.text);
                if (PlausibleLast(t, item->firstTime, now)) item->lastTime = t;
            }
            if (item->lastTime != 0) break;
            windowEnd = windowStart;
        }
    }
    if (item->firstTime != 0 && item->lastTime == 0) {
        item->lastTime = item->firstTime;
    }
    fclose(file);
    return 1;
}

}  // namespace tw
