// The rows of the debugging table that describe the log list: who runs the
// report, the range and patterns, and one row per listed log.
#pragma once

#include <cstdint>

#include "logsource/log_list.h"

namespace tw {

// The head of the log rows: user and group, the range, the patterns, and
// the column titles (or "No Files Found!" for an empty list).
void WriteLogDebugHeader(int32_t first, int32_t last, const char* logsPattern,
                         const char* accessLogPattern, const LogSummaryItem* list);
// The row of one step through the log list; the Format cell stays open for
// the dialect's name. A step after the first closes the row before it.
void WriteLogDebugStep(const LogStep* step);

// LogSourceNextLogFile of source with the rows above written when debug is
// set.
int LogDebugNextLogFile(LogSource* source, int debug);

}  // namespace tw
