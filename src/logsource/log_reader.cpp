// The log reader record and the process-wide default reader behind the
// LogSource reading calls.
#include "logsource/log_reader.h"

#include <cstring>

#include "logsource/guess_date.h"
#include "logsource/settings.h"

namespace tw {

// The default reader; plain data, so that nothing runs before main.
static LogReader mDefaultReader;

void LogReaderReset(LogReader* reader) {
    LogFileReset(&reader->file);
    reader->line.text[0] = '\0';
    reader->line.len = 0;
    HitParserReset(&reader->parser);
}

static void TakeLine(LineBuf* buf, const char* line, size_t len) {
    if (len > static_cast<size_t>(kLineSize - 1)) len = kLineSize - 1;
    memcpy(buf->text, line, len);
    buf->text[len] = '\0';
    buf->len = static_cast<int>(len);
}

int LogReaderNextHit(LogReader* reader, HitRecord* hit) {
    for (;;) {
        ClearHit(hit);
        if (LogFileReadLine(&reader->file, &reader->line) == 0) return 0;
        if (ParseHitLine(&reader->parser, reader->line.text, hit)) return 1;
    }
}

int LogReaderFeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit) {
    ClearHit(hit);
    TakeLine(&reader->line, line, len);
    if (reader->line.len == 0) return 0;
    return ParseHitLine(&reader->parser, reader->line.text, hit);
}

LogReader* DefaultLogReader() {
    return &mDefaultReader;
}

int LogSourceOpenLog(const char* path) {
    return LogFileOpen(&mDefaultReader.file, path);
}

int LogSourceOpenLogFd(int fd) {
    return LogFileOpenFd(&mDefaultReader.file, fd);
}

void LogSourceCloseLog() {
    LogFileClose(&mDefaultReader.file);
}

int LogSourceReadLogLine() {
    return LogFileReadLine(&mDefaultReader.file, &mDefaultReader.line);
}

const char* LogSourceLineBuf() {
    return mDefaultReader.line.text;
}

int ReadLine(FILE* file) {
    return ReadLineInto(file, &mDefaultReader.line);
}

int LogSourceParseNextLine(HitRecord* hit) {
    return LogReaderNextHit(&mDefaultReader, hit);
}

int LogSourceFeedLine(const char* line, size_t len, HitRecord* hit) {
    return LogReaderFeedLine(&mDefaultReader, line, len, hit);
}

int32_t LogSourceGuessLineTime(const char* line, size_t len) {
    TakeLine(&mDefaultReader.line, line, len);
    return GuessDateTimeFromLine(mDefaultReader.line.text);
}

int32_t LogSourceLocalToTime(struct tm* t) {
    int64_t value;
    if (!LocalToTime(&mDefaultReader.parser.time, t, &value)) return -1;
    return static_cast<int32_t>(value);
}

void LogSourceSetupTimes() {
    ComputeTimeSettings();
    TimeMemoReset(&mDefaultReader.parser.time);
}

void LogSourceResetFormatState() {
    FormatStateReset(&mDefaultReader.parser.format);
}

Dialect LogSourceCurLogFormat() {
    return mDefaultReader.parser.format.curLogFormat;
}

const char* LogSourceKnownFormat() {
    const FormatState* fs = &mDefaultReader.parser.format;
    return fs->formatKnown ? fs->knownFormat : nullptr;
}

SuperLong LogSourceGetTotalLogBytesRead() {
    return mDefaultReader.file.bytesRead;
}

void LogSourceResetReader() {
    LogFileClose(&mDefaultReader.file);
    LogReaderReset(&mDefaultReader);
}

}  // namespace tw
