// The analysis driver: reads the hits of the requested range and counts
// them into one AnalysisState, which the report writer then reads.
#pragma once

#include <ctime>

#include "analysis/counts.h"
#include "common/request.h"
#include "common/superlong.h"

namespace tw {

struct LogSource;

// The counts of one run and what the page needs to know beside them.
struct AnalysisRun {
    AnalysisState state;
    time_t started;          // when the run began: the report's date and its timing
    int logsInRange;         // some log reaches the requested range
    int logsNotRead;         // files of the patterns passed over, each named
    int threads;             // AnalysisThreadCount of the request
    SuperLong logBytesRead;  // what the log source read, on every thread
    LogSource* source;       // the run's, from RunAnalysis to EndAnalysis
};

// Counts every hit of the requested range into run->state: opens the logs
// for the range, sets up the lists, reads the logs (on threads where the
// request allows it) and leaves the log source open for EndAnalysis. Ends
// the process through error page 11 when no log file exists at all. What
// goes out while the logs are read goes to the output stream here: the
// skipped-log notes, the keep-alive spaces and, in a debugging run, the
// opening of the debugging table with a row per log file (the page writer
// closes it).
void RunAnalysis(ReportRequest* req, CgiEnvironment* env, AnalysisRun* run);

// After the page of run is written: the error line on standard error of a
// shell run whose range overlaps no log, then the release of the run's
// lists, caches and log source. Returns the exit status of the run: 0, or
// 2 in a shell run whose range overlaps no log.
int EndAnalysis(const CgiEnvironment* env, AnalysisRun* run);

// Most threads an analysis runs on.
constexpr int kMaxThreads = 16;

// The threads the analysis of req may use: its threads setting when that
// is above 0, else the online processors; always 1 to kMaxThreads.
int AnalysisThreadCount(const ReportRequest* req);

// Releases what the last run left for the exit (its lists and the threads'
// item pool), so that a test can start from a clean run.
void ResetAnalysis();

}  // namespace tw
