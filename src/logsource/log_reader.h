// A reader of logs: its open file, its line and its parser, gathered so
// that each reader (the log source's own, each thread's) keeps its own.
#pragma once

#include <cstddef>

#include "logsource/log_file.h"
#include "logsource/parse_line.h"
#include "logsource/settings.h"

namespace tw {

struct LogReader {
    LogFile file;
    LogLine line;  // the line the last hit points into
    HitParser parser;
};

// Closes nothing: the reader becomes empty, reading under settings (call
// LogFileClose first when a file may be open).
void LogReaderReset(LogReader* reader, const ReaderSettings* settings);
// Reads lines of the open log until one is a usable hit and fills *hit;
// 0 when the file has no more lines.
int LogReaderNextHit(LogReader* reader, HitRecord* hit);
// Feeds one line, as if read from the open log, through the header
// detection and the parser; 1 with a filled *hit. A line longer than
// kMaxLogLineLen is skipped.
int LogReaderFeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit);
// Copies line into the reader's line buffer, cut at kMaxLogLineLen bytes.
void LogReaderTakeLine(LogReader* reader, const char* line, size_t len);

}  // namespace tw
