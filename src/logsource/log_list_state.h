// The record of a run's log list: the patterns, the summary file's path,
// the listed logs and where the handing out of them stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"
#include "logsource/log_item.h"

namespace tw {

// A matched file that the run could not read as a log, in the order met:
// its path and the reason (an errno or kNotRegularFile, see LogSkipReason).
// A directory of a pattern that could not be read is named the same way.
struct SkippedLog {
    char path[kPathSize];
    int err;
    SkippedLog* next;
};

struct LogMatch;  // one match of the patterns, while the list is made

// A zeroed record is an empty list with no run.
struct LogList {
    char logPattern[kPathSize];
    char accessLogPattern[kPathSize];  // "" when the request names none
    char logDir[kPathSize];            // the patterns' directories, with '/'
    char accessLogDir[kPathSize];
    char summaryPath[kPathSize];  // "" when no summary file is used
    LogSummaryItem* root;
    LogSummaryItem* current;  // the item handed out last
    int handingOutStarted;
    int32_t rangeFirst;
    int32_t rangeLast;
    int logsInRange;      // a listed log was found to overlap the range
    int heldLogs;         // items whose fd is open
    int summaryWriteErr;  // why the summary could not be written; 0 written or not needed
    int summaryIsOlder;   // entries were read in an older format: rewrite
    // The summary may be written in this run (no form chose how it reads
    // dates), and its writing waits for the reading (a log is dated by it).
    int summaryWritable;
    int summaryAfterReading;
    SkippedLog* skipped;
    // The logs whose reading stopped at a fault, in the order met.
    SkippedLog* readFaults;
    // The item being listed, before it joins the list.
    LogSummaryItem scratch;
    // Every match of the run, gathered before any is listed.
    LogMatch* matches;
    size_t matchCount;
};

// Frees the listed items (closing the logs they hold open) and the
// matches; the list is then empty, the patterns and the skipped files kept.
void FreeLogList(LogList* list);
// Frees the skipped files and the read faults only.
void FreeSkippedLogs(LogList* list);
// Closes the log the item holds open, if any.
void ReleaseHeldLog(LogList* list, LogSummaryItem* item);

}  // namespace tw
