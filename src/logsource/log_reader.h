// A reader of logs: its open file, its line and its parser, gathered so
// that each reader keeps its own. The LogSource reading calls work on one
// process-wide default reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/superlong.h"
#include "logsource/log_file.h"
#include "logsource/parse_line.h"

namespace tw {

struct LogReader {
    LogFile file;
    LineBuf line;  // the line the last hit points into
    HitParser parser;
};

// Closes nothing: the reader becomes empty (call LogFileClose first when a
// file may be open).
void LogReaderReset(LogReader* reader);
// Reads lines of the open log until one is a usable hit and fills *hit;
// 0 when the file has no more lines.
int LogReaderNextHit(LogReader* reader, HitRecord* hit);
// Feeds one line, as if read from the open log, through the header
// detection and the parser; 1 with a filled *hit. Longer than 1535 bytes
// is cut.
int LogReaderFeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit);

// The process-wide reader behind the LogSource calls.
LogReader* DefaultLogReader();

// ---- The default reader.

// Opening closes the previous log and empties the block buffer; 0 when the
// file cannot be opened. Gzip-compressed logs are read decompressed.
int LogSourceOpenLog(const char* path);
// The same over a descriptor of OpenLogFd, which the reader then owns.
int LogSourceOpenLogFd(int fd);
void LogSourceCloseLog();
// Next line of the open log through the block reader; returns its length,
// 0 at the end of the file.
int LogSourceReadLogLine();
// The line buffer both readers fill (at most 1535 characters).
const char* LogSourceLineBuf();
// Direct reader over any stream: next non-empty line into the line buffer,
// without its CR/LF; returns its length, 0 at the end of the data.
int ReadLine(FILE* file);
int LogSourceParseNextLine(HitRecord* hit);
int LogSourceFeedLine(const char* line, size_t len, HitRecord* hit);
// Guesses the time value of one line whatever its dialect; 0 or -1: no date.
// The line is copied to the line buffer (cut at 1535 bytes).
int32_t LogSourceGuessLineTime(const char* line, size_t len);
// mktime through the memo of local hours; -1 when it fails or does not fit.
int32_t LogSourceLocalToTime(struct tm* t);
// Computes the epoch window and the GMT offset from the settings and the
// zone now in force (TZ is read again), and forgets memoised conversions.
void LogSourceSetupTimes();
// No format known and no dialect, as at the start of every log file.
void LogSourceResetFormatState();
Dialect LogSourceCurLogFormat();
// The format string in force; null when none is known yet.
const char* LogSourceKnownFormat();
// Bytes the block reader has read from log files since the last reset.
SuperLong LogSourceGetTotalLogBytesRead();
// Closes the default reader's log and empties it: line, parser, memos,
// byte count.
void LogSourceResetReader();

}  // namespace tw
