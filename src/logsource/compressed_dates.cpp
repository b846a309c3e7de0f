// Dating a compressed log in one forward decoding: lines are taken as the
// plain log's date passes take them (cut at 1535 characters), the first
// date from the first lines, the last from the text's end.
#include "logsource/compressed_dates.h"

#include <unistd.h>

#include <cstring>
#include <ctime>

#include "common/line_reader.h"
#include "logsource/compressed_reading.h"
#include "logsource/date_plausible.h"
#include "logsource/line_dater.h"
#include "logsource/local_time.h"
#include "logsource/log_file.h"

namespace tw {

// Four days: a last date lies at most a day before the first, and the
// GMT correction of either moves it by less than a day and a half.
static constexpr int64_t kSureOverlap = int64_t{4} * 24 * 60 * 60;

// The decoded text of a log read line by line.
struct TextLines {
    CompressedReading* reading;
    const unsigned char* memory;  // or lines of memory[0..memoryLen)
    size_t memoryLen;
    BlockBuf block;
    LineBuf line;
};

static CompressedReading* OpenTwin(int fd);
static int NextLine(TextLines* text);
static int32_t ReadFirstDate(LineDater* dater, TextLines* text);
static int32_t LastDateOfWholeText(LineDater* dater, int fd, int32_t first);
static int32_t LastDateAfterFirst(LineDater* dater, CompressedReading* reading, int fd,
                                  int32_t first);
static int32_t StampTime(LineDater* dater, char* line);

int GetCompressedLogDateRange(LineDater* dater, int fd, LogSummaryItem* item) {
    int byReading = 0;
    return DateCompressedLogForRange(dater, fd, item, INT32_MAX, INT32_MIN, &byReading);
}

int DateCompressedLogForRange(LineDater* dater, int fd, LogSummaryItem* item, int32_t first,
                              int32_t last, int* byReading) {
    *byReading = 0;
    TextLines text;
    memset(&text, 0, sizeof text);
    text.reading = OpenTwin(fd);
    if (text.reading == nullptr) return 0;
    LineDaterStartLog(dater);
    item->firstTime = ReadFirstDate(dater, &text);
    item->lastTime = 0;
    // As in the backward pass, no last date is looked for without a first.
    if (item->firstTime != 0) {
        const int64_t corrected = CorrectGmtTime(&dater->settings, item->firstTime);
        if (corrected <= last && corrected - kSureOverlap >= first) {
            item->lastTime = item->firstTime;
            *byReading = 1;
        } else {
            item->lastTime = LastDateAfterFirst(dater, text.reading, fd, item->firstTime);
        }
    }
    CompressedReadingClose(text.reading);
    return 1;
}

int StartDaterOnLog(LineDater* dater, int fd) {
    TextLines text;
    memset(&text, 0, sizeof text);
    text.reading = OpenTwin(fd);
    if (text.reading == nullptr) return 0;
    LineDaterStartLog(dater);
    ReadFirstDate(dater, &text);
    CompressedReadingClose(text.reading);
    return 1;
}

int32_t LastDateOfTail(LineDater* dater, const unsigned char* tail, size_t len, int fromStart,
                       int32_t first) {
    size_t start = 0;
    // A partial line at the tail's start is no line to date.
    if (!fromStart) {
        while (start < len && tail[start] != '\n' && tail[start] != '\r') start++;
    }
    TextLines text;
    memset(&text, 0, sizeof text);
    text.memory = tail + start;
    text.memoryLen = len - start;
    int32_t lastSeen = 0;
    // The first date's own line may give the last, so the last line that
    // may is never one before it: lines before it need no telling apart.
    while (NextLine(&text) > 0) {
        int32_t t = StampTime(dater, text.line.text);
        if (PlausibleLast(t, first, dater->now)) lastSeen = t;
    }
    return lastSeen;
}

// A reading of its own over a twin of fd from the file's start.
static CompressedReading* OpenTwin(int fd) {
    const Compression kind = CompressionOfFd(fd);
    if (kind == Compression::kNone) return nullptr;
    int twin = dup(fd);
    if (twin < 0) return nullptr;
    if (lseek(twin, 0, SEEK_SET) != 0) {
        close(twin);
        return nullptr;
    }
    return CompressedReadingOpen(kind, twin);
}

// The next non-empty line of the text, cut as the date passes cut lines;
// its length, 0 at the end.
static int NextLine(TextLines* text) {
    LineCut cut = {0, 0};
    while (!SplitLine(&kTextLineRules, &text->block, text->line.text, &cut)) {
        size_t got;
        if (text->reading != nullptr) {
            got = CompressedReadingTake(text->reading, text->block.data, sizeof text->block.data);
        } else {
            got = text->memoryLen < kBlockSize ? text->memoryLen : kBlockSize;
            memcpy(text->block.data, text->memory, got);
            text->memory += got;
            text->memoryLen -= got;
        }
        if (got == 0) break;
        text->block.pos = 0;
        text->block.end = got;
    }
    text->line.len = static_cast<int>(cut.len);
    text->line.text[cut.len] = '\0';
    return text->line.len;
}

// The time of the line as its stamp gives it, read as local time: the
// summary keeps dates so, and the GMT correction is made again whenever
// they are compared. 0 when the line gives no hit (header lines teach the
// dater the dialect and give 0).
static int32_t StampTime(LineDater* dater, char* line) {
    int32_t t = LineDaterTime(dater, line);
    return t == 0 ? 0 : UncorrectGmtTime(&dater->settings, t);
}

// The first plausible date of a line that may give it: a line starting
// with a single '!' may end a log but never begins one.
static int32_t ReadFirstDate(LineDater* dater, TextLines* text) {
    while (NextLine(text) > 0) {
        const char* line = text->line.text;
        const int mayBeFirst = line[0] != '!' || line[1] == '!';
        int32_t t = StampTime(dater, text->line.text);
        if (mayBeFirst && PlausibleFirst(t, dater->now)) return t;
    }
    return 0;
}

// The last date, the reading being past the first date's line: from the
// end of the text, or, when no line there may give it, from every line.
static int32_t LastDateAfterFirst(LineDater* dater, CompressedReading* reading, int fd,
                                  int32_t first) {
    CompressedReadingDrain(reading);
    unsigned char tail[kDatingTailSize];
    int fromStart = 0;
    size_t len = CompressedReadingTail(reading, tail, sizeof tail, &fromStart);
    int32_t t = LastDateOfTail(dater, tail, len, fromStart, first);
    if (t != 0 || fromStart) return t;
    return LastDateOfWholeText(dater, fd, first);
}

// The rare log whose end holds no dated line: read again from its start.
static int32_t LastDateOfWholeText(LineDater* dater, int fd, int32_t first) {
    TextLines text;
    memset(&text, 0, sizeof text);
    text.reading = OpenTwin(fd);
    if (text.reading == nullptr) return 0;
    LineDaterStartLog(dater);
    int32_t lastSeen = 0;
    int seenFirst = 0;
    while (NextLine(&text) > 0) {
        const int mayBeFirst = text.line.text[0] != '!' || text.line.text[1] == '!';
        int32_t t = StampTime(dater, text.line.text);
        if (!seenFirst && mayBeFirst && t == first) seenFirst = 1;
        if (seenFirst && PlausibleLast(t, first, dater->now)) lastSeen = t;
    }
    CompressedReadingClose(text.reading);
    return lastSeen;
}

}  // namespace tw
