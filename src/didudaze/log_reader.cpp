// The log reader record and the process-wide default reader behind the
// DidudAze_ reading calls.
#include "didudaze/log_reader.h"

#include <cstring>

#include "didudaze/guess_date.h"
#include "didudaze/settings.h"

namespace tw {

// The default reader; plain data, so that nothing runs before main.
static LogReader mDefaultReader;

void LogReader_Reset(LogReader* reader) {
    LogFile_Reset(&reader->file);
    reader->line.text[0] = '\0';
    reader->line.len = 0;
    HitParser_Reset(&reader->parser);
}

// The source needs no terminator; 2000 bytes are cut to 1535 and terminated here. It must not lie
// inside buf itself, because memcpy does not allow overlapping ranges.
static void TakeLine(LineBuf* buf, const char* line, size_t len) {
    if (len > static_cast<size_t>(kLineSize - 1)) len = kLineSize - 1;
    memcpy(buf->text, line, len);
    buf->text[len] = '\0';
    buf->len = static_cast<int>(len);
}

// Header lines come through here too: ParseHitLine returns 0 for them but may take from them the
// format of the lines that follow, so no line may be skipped before it.
int LogReader_NextHit(LogReader* reader, HitRecord* hit) {
    for (;;) {
        ClearHit(hit);
        if (LogFile_ReadLine(&reader->file, &reader->line) == 0) return 0;
        if (ParseHitLine(&reader->parser, reader->line.text, hit)) return 1;
    }
}

// Here 0 stands for a single line without a hit, a header line for instance, not for the end of
// the data.
int LogReader_FeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit) {
    ClearHit(hit);
    TakeLine(&reader->line, line, len);
    if (reader->line.len == 0) return 0;
    return ParseHitLine(&reader->parser, reader->line.text, hit);
}

LogReader* DefaultLogReader() {
    return &mDefaultReader;
}

// Keeps the parser's format as it is; DidudAze_NextLogItem calls DidudAze_ResetFormatState before
// opening the next log.
int DidudAze_OpenLog(const char* path) {
    return LogFile_Open(&mDefaultReader.file, path);
}

void DidudAze_CloseLog() {
    LogFile_Close(&mDefaultReader.file);
}

int DidudAze_ReadLogLine() {
    return LogFile_ReadLine(&mDefaultReader.file, &mDefaultReader.line);
}

const char* DidudAze_LineBuf() {
    return mDefaultReader.line.text;
}

int ReadLine(FILE* file) {
    return ReadLineInto(file, &mDefaultReader.line);
}

int DidudAze_ParseNextLine(HitRecord* hit) {
    return LogReader_NextHit(&mDefaultReader, hit);
}

int DidudAze_FeedLine(const char* line, size_t len, HitRecord* hit) {
    return LogReader_FeedLine(&mDefaultReader, line, len, hit);
}

// Overwrites the buffer the last hit points into, so that hit must no longer be used.
int32_t DidudAze_GuessLineTime(const char* line, size_t len) {
    TakeLine(&mDefaultReader.line, line, len);
    return GuessDateTimeFromLine(mDefaultReader.line.text);
}

int32_t DidudAze_LocalToTime(struct tm* t) {
    int64_t value;
    if (!LocalToTime(&mDefaultReader.parser.time, t, &value)) return -1;
    return static_cast<int32_t>(value);
}

void DidudAze_SetupTimes() {
    ComputeTimeSettings();
    // Hours memoised under the former zone would give wrong times under the new one.
    TimeMemo_Reset(&mDefaultReader.parser.time);
}

void DidudAze_ResetFormatState() {
    FormatState_Reset(&mDefaultReader.parser.format);
}

int DidudAze_CurLogFormat() {
    return mDefaultReader.parser.format.curLogFormat;
}

const char* DidudAze_KnownFormat() {
    const FormatState* fs = &mDefaultReader.parser.format;
    return fs->formatKnown ? fs->knownFormat : nullptr;
}

SuperLong DidudAze_GetTotalLogBytesRead() {
    return mDefaultReader.file.bytesRead;
}

void DidudAze_ResetReader() {
    // Goes first, since LogReader_Reset closes nothing and the open file would be lost.
    LogFile_Close(&mDefaultReader.file);
    LogReader_Reset(&mDefaultReader);
}

}  // namespace tw
