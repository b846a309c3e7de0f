// The analysis driver: reads the hits of the requested range, counts them
// into one AnalysisState and hands the counts to the report writers.
#pragma once

#include "analysis/counts.h"
#include "common/request.h"

namespace tw {

// The analysis behind AnalyzeLogs (the request flow calls it after the page
// head). Opens the logs for the requested range, counts every hit that belongs to
// the report, writes the report body and its foot, and releases everything.
// Ends the process through error page 11 when no log file exists at all.
// Returns the exit status of the run: 0, or 2 in a shell run whose range
// overlaps no log (the page says so; standard error gets the error line
// with the days the logs cover).
int RunAnalysis(ReportRequest* req, CgiEnvironment* env);

// Most threads an analysis runs on.
constexpr int kMaxThreads = 16;

// The threads the analysis of req may use: its threads setting when that
// is above 0, else the online processors; always 1 to kMaxThreads.
int AnalysisThreadCount(const ReportRequest* req);

// The driver keeps no state between runs; this restores that of the report
// writer it drives (ReportReset), so that a test can start from a clean run.
void ResetAnalysis();

}  // namespace tw
