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
#include "logsource/guess_date.h"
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
static int32_t ReadFirstDate(const ReaderSettings* settings, TextLines* text);
static int32_t LastDateOfWholeText(const ReaderSettings* settings, int fd, int32_t first);
static int32_t LastDateAfterFirst(const ReaderSettings* settings, CompressedReading* reading,
                                  int fd, int32_t first);

int GetCompressedLogDateRange(const ReaderSettings* settings, int fd, LogSummaryItem* item) {
    int byReading = 0;
    return DateCompressedLogForRange(settings, fd, item, INT32_MAX, INT32_MIN, &byReading);
}

int DateCompressedLogForRange(const ReaderSettings* settings, int fd, LogSummaryItem* item,
                              int32_t first, int32_t last, int* byReading) {
    *byReading = 0;
    TextLines text;
    memset(&text, 0, sizeof text);
    text.reading = OpenTwin(fd);
    if (text.reading == nullptr) return 0;
    item->firstTime = ReadFirstDate(settings, &text);
    item->lastTime = 0;
    // As in the backward pass, no last date is looked for without a first.
    if (item->firstTime != 0) {
        const int64_t corrected = CorrectGmtTime(settings, item->firstTime);
        // The debugging table shows every log's dates before it is read.
        if (!settings->debug && corrected <= last && corrected - kSureOverlap >= first) {
            item->lastTime = item->firstTime;
            *byReading = 1;
        } else {
            item->lastTime = LastDateAfterFirst(settings, text.reading, fd, item->firstTime);
        }
    }
    CompressedReadingClose(text.reading);
    return 1;
}

int32_t LastDateOfTail(const ReaderSettings* settings, const unsigned char* tail, size_t len,
                       int fromStart, int32_t first) {
    size_t start = 0;
    // A partial line at the tail's start is no line to date.
    if (!fromStart) {
        while (start < len && tail[start] != '\n' && tail[start] != '\r') start++;
    }
    TextLines text;
    memset(&text, 0, sizeof text);
    text.memory = tail + start;
    text.memoryLen = len - start;
    const time_t now = time(nullptr);
    int32_t lastSeen = 0;
    // The first date's own line may give the last, so the last line that
    // may is never one before it: lines before it need no telling apart.
    while (NextLine(&text) > 0) {
        const char* line = text.line.text;
        if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
        int32_t t = GuessDateTimeFromLine(settings, text.line.text);
        if (PlausibleLast(t, first, now)) lastSeen = t;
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

// The first plausible date of a line that may give it: '#' lines never
// count, nor lines starting with '!'.
static int32_t ReadFirstDate(const ReaderSettings* settings, TextLines* text) {
    const time_t now = time(nullptr);
    while (NextLine(text) > 0) {
        const char* line = text->line.text;
        if (line[0] == '#' || line[0] == '!') continue;
        int32_t t = GuessDateTimeFromLine(settings, text->line.text);
        if (PlausibleFirst(t, now)) return t;
    }
    return 0;
}

// The last date, the reading being past the first date's line: from the
// end of the text, or, when no line there may give it, from every line.
static int32_t LastDateAfterFirst(const ReaderSettings* settings, CompressedReading* reading,
                                  int fd, int32_t first) {
    CompressedReadingDrain(reading);
    unsigned char tail[kDatingTailSize];
    int fromStart = 0;
    size_t len = CompressedReadingTail(reading, tail, sizeof tail, &fromStart);
    int32_t t = LastDateOfTail(settings, tail, len, fromStart, first);
    if (t != 0 || fromStart) return t;
    return LastDateOfWholeText(settings, fd, first);
}

// The rare log whose end holds no dated line: read again from its start.
static int32_t LastDateOfWholeText(const ReaderSettings* settings, int fd, int32_t first) {
    TextLines text;
    memset(&text, 0, sizeof text);
    text.reading = OpenTwin(fd);
    if (text.reading == nullptr) return 0;
    const time_t now = time(nullptr);
    int32_t lastSeen = 0;
    int seenFirst = 0;
    while (NextLine(&text) > 0) {
        const char* line = text.line.text;
        if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
        int32_t t = GuessDateTimeFromLine(settings, text.line.text);
        if (!seenFirst && line[0] != '!' && t == first) seenFirst = 1;
        if (seenFirst && PlausibleLast(t, first, now)) lastSeen = t;
    }
    CompressedReadingClose(text.reading);
    return lastSeen;
}

}  // namespace tw
