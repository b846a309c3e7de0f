// The log list of a run: which logs a request reads, in which order, and
// which of them overlap its range.
#pragma once

#include <cstdint>

#include "common/request.h"
#include "logsource/log_item.h"
#include "logsource/log_list_state.h"

namespace tw {

struct LogSource;

// Opens the source for the range first..last (both included, time values):
// takes the request's log source settings and debugging switch, finds the
// logs of req->logs and req->accessLog, reads and rewrites the summary file.
// Fills req->summary with the default name when it is empty or not a plain
// file name.
void LogSourceInit(LogSource* source, ReportRequest* req, int32_t first, int32_t last);
// 1 when the log list holds at least one file.
int LogSourceLogFilesFound(const LogSource* source);
// 1 once a listed file was found to overlap the range.
int LogSourceLogsInRange(const LogSource* source);

// What one step through the log list found.
constexpr int kLogStepInvalid = 0;     // size or dates missing: not a log
constexpr int kLogStepOutOfRange = 1;  // dates outside the range
constexpr int kLogStepInRange = 2;

struct LogStep {
    int first;                   // 1 on the first step of the run
    const LogSummaryItem* item;  // the item examined; null when none is left
    int kind;                    // kLogStep...; its dates are GMT-corrected
    int opened;                  // 1 when its file is open for reading
};

// Closes the current log and examines the next listed item: an item in the
// range is opened for reading by the source's reader. 1 with *step filled,
// 0 when none is left (step->item null).
int LogSourceNextLogItem(LogSource* source, LogStep* step);
// Closes the current log and opens the next listed one that overlaps the
// range; 1 when a file is open, 0 when none is left.
int LogSourceNextLogFile(LogSource* source);
// Closes the current log, if any, and empties the read buffer.
void LogSourceNextLogFileDone(LogSource* source);
// Closes the current log and frees the log list (the skipped files stay).
void LogSourceUninit(LogSource* source);

// Searches the patterns for the file of the identity (dev, ino), wherever a
// rotation has moved it since the listing; 1 with its path in path.
int LogSourceFindMovedLog(LogSource* source, uint64_t dev, uint64_t ino, char (&path)[kPathSize]);
// Names path among the passed-over logs with the reason err (an errno), for
// a listed log that the reading could not have; a path named already is not
// named again.
void LogSourceNameUnreadLog(LogSource* source, const char* path, int err);

// The files passed over by the last LogSourceInit and, after the reading,
// the listed logs it could not have (after those); null when none.
const SkippedLog* LogSourceSkippedLogs(const LogSource* source);
// Why the summary file *path could not be written by LogSourceInit (an
// errno), or 0 when it was written or needed no writing.
int LogSourceSummaryWriteError(const LogSource* source, const char** path);

// The log list as it stands (for the report and for tests).
const LogSummaryItem* LogSourceLogList(const LogSource* source);
// Path of the summary file of this run.
const char* LogSourceSummaryFilename(const LogSource* source);
// The range and the two patterns of the run.
int32_t LogSourceRangeFirst(const LogSource* source);
int32_t LogSourceRangeLast(const LogSource* source);
const char* LogSourceLogPattern(const LogSource* source);
const char* LogSourceAccessLogPattern(const LogSource* source);

}  // namespace tw
