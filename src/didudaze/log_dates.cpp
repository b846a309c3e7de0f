// Reading the first and last dates of a log: a forward pass to the first
// dated line and backward windows to the last one for a plain log, one pass
// for a compressed one.
#include "didudaze/log_dates.h"

#include <sys/stat.h>

#include <cstdio>

#include "didudaze/guess_date.h"
#include "didudaze/log_file.h"

namespace tw {

static constexpr long kDateWindow = 2000;

int DidudAze_CompressedLogDates(const char* path, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    gzFile gz = OpenCompressedLog(path);
    if (gz == nullptr) return 0;
    LineBuf buf;
    const char* line = buf.text;
    int32_t lastSeen = 0;
    while (ReadCompressedLine(gz, &buf) > 0) {
        // The rules of the two passes over a plain log: '#' lines never
        // count, "!!" lines neither, a single '!' only for the last date.
        if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
        int mayBeFirst = line[0] != '!';
        int32_t t = GuessDateTimeFromLine(buf.text);
        if (t == 0 || t == -1) continue;
        if (*first == 0 && mayBeFirst) *first = t;
        lastSeen = t;
    }
    gzclose(gz);
    // As in the backward pass, no last date is looked for without a first.
    if (*first != 0) *last = lastSeen;
    return 1;
}

static int DatedLine(int32_t t) {
    return t != 0 && t != -1;
}

int GetLogFileDateRange(LogSummaryItem* item, uint32_t listedSize) {
    FILE* file = fopen(item->path, "rb");
    if (file == nullptr) return 0;
    if (DidudAze_IsCompressedLog(file)) {
        // A compressed stream cannot seek back from its end: one pass.
        fclose(file);
        DidudAze_CompressedLogDates(item->path, &item->firstTime, &item->lastTime);
        return 1;
    }
    LineBuf buf;
    const char* line = buf.text;
    while (ReadLineInto(file, &buf) > 0) {
        if (line[0] == '#' || line[0] == '!') continue;
        int32_t t = GuessDateTimeFromLine(buf.text);
        if (DatedLine(t)) {
            item->firstTime = t;
            break;
        }
    }
    if (item->firstTime != 0) {
        // The windows end at the file's real end, which the 32-bit size of
        // the list may not reach.
        struct stat st;
        off_t windowEnd = listedSize;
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
            if (before != '\r' && before != '\n') ReadRestOfLine(file);
            if (feof(file)) {
                windowEnd = windowStart;
                continue;
            }
            for (;;) {
                off_t pos = ftello(file);
                if (pos < 0 || pos > windowEnd - 1) break;
                if (ReadLineInto(file, &buf) == 0) break;
                if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
                int32_t t = GuessDateTimeFromLine(buf.text);
                if (DatedLine(t)) item->lastTime = t;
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
