// The log list of a run: which logs a request reads, in which order, and
// which of them overlap its range.
#pragma once

#include <cstdint>

#include "common/request.h"
#include "logsource/log_item.h"

namespace tw {

// Opens the layer for the range first..last (both included, time values):
// finds the logs of req->logs and req->accessLog, reads and rewrites the
// summary file. Fills req->summary with the default name when it is empty
// or not a plain file name.
void LogSourceInit(ReportRequest* req, int32_t first, int32_t last);
// 1 when the log list holds at least one file.
int LogSourceLogFilesFound();
// 1 once a listed file was found to overlap the range.
int LogSourceLogsInRange();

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
// range is opened for reading. 1 with *step filled, 0 when none is left
// (step->item null).
int LogSourceNextLogItem(LogStep* step);
// Closes the current log and opens the next listed one that overlaps the
// range; 1 when a file is open, 0 when none is left.
int LogSourceNextLogFile();
// Closes the current log, if any, and empties the read buffer.
void LogSourceNextLogFileDone();
// Frees the log list.
void LogSourceUninit();

// A matched file that the run could not read as a log, in the order met:
// its path and the reason (an errno or kNotRegularFile, see LogSkipReason).
// A directory of a pattern that could not be read is named the same way.
struct SkippedLog {
    char path[kPathSize];
    int err;
    SkippedLog* next;
};

// The files passed over by the last LogSourceInit; null when none.
const SkippedLog* LogSourceSkippedLogs();

// The log list as it stands (for the report and for tests).
const LogSummaryItem* LogSourceLogList();
// Path of the summary file of this run.
const char* LogSourceSummaryFilename();
// The range and the two patterns of the run.
int32_t LogSourceRangeFirst();
int32_t LogSourceRangeLast();
const char* LogSourceLogPattern();
const char* LogSourceAccessLogPattern();

// Frees the list and forgets the run.
void LogListReset();

}  // namespace tw
