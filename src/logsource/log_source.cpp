// The log source record of a run: making one, ending it, and the calls of
// its own reader.
#include "logsource/log_source.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "logsource/guess_date.h"

namespace tw {

// Page-aligned and zeroed by hand, as the threads' readers are (see
// NewReader in analysis/parallel.cpp): the line copies of a reader placed
// just past the start of a fresh mapping ran several times slower.
LogSource* LogSourceCreate(const LogSourceSettings* settings, int debug) {
    constexpr size_t kPage = 4096;
    // Rounded up to whole pages, as aligned_alloc expects a multiple of the alignment: 5000 bytes
    // would become 8192.
    size_t size = (sizeof(LogSource) + kPage - 1) / kPage * kPage;
    auto* source = static_cast<LogSource*>(aligned_alloc(kPage, size));
    if (source == nullptr) OutOfMemory();
    memset(source, 0, sizeof *source);
    // Zero is a valid descriptor, so the zeroed item would pass for one holding a log open; -1
    // marks none.
    source->list.scratch.fd = -1;
    // The parser keeps the address of source->settings, so the values filled in by the next call
    // reach it without another reset.
    LogReaderReset(&source->reader, &source->settings);
    LogSourceUseSettings(source, settings, debug);
    return source;
}

void LogSourceDestroy(LogSource* source) {
    if (source == nullptr) return;
    // The reader, search and list are embedded in the record, so what they hold has to be released
    // before the record itself is freed.
    LogFileClose(&source->reader.file);
    LogLineRelease(&source->reader.line);
    FindCloseMatches(&source->search);
    FreeLogList(&source->list);
    FreeSkippedLogs(&source->list);
    free(source);
}

void LogSourceUseSettings(LogSource* source, const LogSourceSettings* settings, int debug) {
    MakeReaderSettings(&source->settings, settings, debug);
    // Conversions remembered under the previous zone would give wrong times under the new one.
    TimeMemoReset(&source->reader.parser.time);
}

int LogSourceOpenLog(LogSource* source, const char* path) {
    return LogFileOpen(&source->reader.file, path);
}

int LogSourceOpenLogFd(LogSource* source, int fd) {
    return LogFileOpenFd(&source->reader.file, fd);
}

void LogSourceCloseLog(LogSource* source) {
    LogFileClose(&source->reader.file);
}

int LogSourceReadLogLine(LogSource* source) {
    return LogFileReadLine(&source->reader.file, &source->reader.line);
}

const char* LogSourceLineBuf(const LogSource* source) {
    return source->reader.line.text;
}

int LogSourceParseNextLine(LogSource* source, HitRecord* hit) {
    // The hit's texts can point into the reader's line and its parser's URL buffer, so they hold
    // only until the next line is read or fed.
    return LogReaderNextHit(&source->reader, hit);
}

int LogSourceFeedLine(LogSource* source, const char* line, size_t len, HitRecord* hit) {
    return LogReaderFeedLine(&source->reader, line, len, hit);
}

int32_t LogSourceGuessLineTime(LogSource* source, const char* line, size_t len) {
    // This overwrites the line buffer, and with it the texts of an earlier hit; the detected
    // format is left as it was.
    LogReaderTakeLine(&source->reader, line, len);
    return GuessDateTimeFromLine(&source->settings, source->reader.line.text);
}

int32_t LogSourceLocalToTime(LogSource* source, struct tm* t) {
    int64_t value;
    if (!LocalToTime(&source->reader.parser.time, t, &value)) return -1;
    return static_cast<int32_t>(value);
}

void LogSourceResetFormatState(LogSource* source) {
    // Only the format is forgotten: the time memo stays, as it depends on the zone and not on the
    // log.
    FormatStateReset(&source->reader.parser.format);
}

Dialect LogSourceCurLogFormat(const LogSource* source) {
    return source->reader.parser.format.curLogFormat;
}

const char* LogSourceKnownFormat(const LogSource* source) {
    const FormatState* fs = &source->reader.parser.format;
    // The flag decides, not the text, so a caller has to expect null until a format has been
    // detected.
    return fs->formatKnown ? fs->knownFormat : nullptr;
}

SuperLong LogSourceGetTotalLogBytesRead(const LogSource* source) {
    return source->reader.file.bytesRead;
}

int64_t LogSourceLongLinesSkipped(const LogSource* source) {
    return source->reader.file.longLinesSkipped;
}

}  // namespace tw
