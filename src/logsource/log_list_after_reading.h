// The log list after the reading: the last dates the reading gave, the
// logs it could not read whole, and the summary file written with them.
#pragma once

#include "logsource/log_list_state.h"

namespace tw {

struct LogSource;

// Closes the current log and takes what the reading of each handed-out log
// found: a log whose reading stopped at a fault is named among the read
// faults and left out of the summary file (the next run reads it again); a
// log dated by its reading takes its last date. The summary file is then
// written when the listing left it to this step or the reading changed it.
// Returns why it could not be written (an errno, its path in *path), 0 when
// it was written or needed no writing.
int LogSourceFinishReading(LogSource* source, const char** path);
// The logs whose reading stopped at a fault, with their reasons (see
// LogSkipReason); null when none.
const SkippedLog* LogSourceReadFaults(const LogSource* source);

}  // namespace tw
