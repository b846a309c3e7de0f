// The log source of a run: its reader settings, its log list, its directory
// search and the reader that the run's one-thread reading goes through. The
// driver creates one per run and passes it down; the log list's calls are
// in logsource/log_list.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "common/request.h"
#include "common/superlong.h"
#include "logsource/log_dir.h"
#include "logsource/log_list_state.h"
#include "logsource/log_reader.h"
#include "logsource/settings.h"

namespace tw {

struct LogSource {
    // First, so that it starts a page as the threads' readers do.
    LogReader reader;
    ReaderSettings settings;  // every reader of the run points here
    LogList list;
    LogSearch search;
};

// A new log source with an empty list, reading under settings and debug
// (see LogSourceUseSettings); ends the process when memory is short.
LogSource* LogSourceCreate(const LogSourceSettings* settings, int debug);
// Closes its log, frees its list and the record; null is ignored.
void LogSourceDestroy(LogSource* source);
// Fixes the reader settings from settings, debug and the zone now in force
// (TZ is read again), and forgets memoised conversions.
void LogSourceUseSettings(LogSource* source, const LogSourceSettings* settings, int debug);

// ---- The source's own reader.

// Opening closes the previous log and empties the block buffer; 0 when the
// file cannot be opened. Gzip-compressed logs are read decompressed.
int LogSourceOpenLog(LogSource* source, const char* path);
// The same over a descriptor of OpenLogFd, which the reader then owns.
int LogSourceOpenLogFd(LogSource* source, int fd);
void LogSourceCloseLog(LogSource* source);
// Next line of the open log through the block reader; returns its length,
// 0 at the end of the file.
int LogSourceReadLogLine(LogSource* source);
// The line buffer of the reader (a line read whole, at most kMaxLogLineLen
// characters).
const char* LogSourceLineBuf(const LogSource* source);
// Next usable hit of the open log; 0 at the end of the file.
int LogSourceParseNextLine(LogSource* source, HitRecord* hit);
// Feeds one line through the reader's detection and parser (see
// LogReaderFeedLine).
int LogSourceFeedLine(LogSource* source, const char* line, size_t len, HitRecord* hit);
// Guesses the time value of one line whatever its dialect; 0 or -1: no date.
// The line is copied to the line buffer (cut at kMaxLogLineLen bytes).
int32_t LogSourceGuessLineTime(LogSource* source, const char* line, size_t len);
// mktime through the reader's memo of local hours; -1 when it fails or does
// not fit.
int32_t LogSourceLocalToTime(LogSource* source, struct tm* t);
// No format known and no dialect, as at the start of every log file.
void LogSourceResetFormatState(LogSource* source);
Dialect LogSourceCurLogFormat(const LogSource* source);
// The format string in force; null when none is known yet.
const char* LogSourceKnownFormat(const LogSource* source);
// Bytes the reader has read from log files since the source was created
// (a reading on threads adds its readers' bytes to it).
SuperLong LogSourceGetTotalLogBytesRead(const LogSource* source);
// Lines longer than kMaxLogLineLen that the source's readers skipped (a
// reading on threads adds its readers' counts, as it adds their bytes).
int64_t LogSourceLongLinesSkipped(const LogSource* source);

}  // namespace tw
