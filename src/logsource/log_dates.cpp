// Reading the first and last dates of a log: a forward pass to the first
// dated line and backward windows to the last one for a plain log; a
// compressed one goes to compressed_dates.cpp.
#include "logsource/log_dates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "logsource/compressed_dates.h"
#include "logsource/date_plausible.h"
#include "logsource/guess_date.h"
#include "logsource/log_file.h"

namespace tw {

static constexpr long kDateWindow = 2000;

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
        return GetCompressedLogDateRange(settings, fd, item);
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
