// One request from start to end: the records' defaults, the flow of a run,
// the hand-off to the analysis and the release of the owned texts.
#pragma once

#include "common/request.h"

namespace tw {

// Fills req with every default of a report request and empties env.
void initialize(ReportRequest* req, CgiEnvironment* env);

// Serves the one request of this process: chooses the mode, applies the
// form or the command line, the configuration file and the account, checks
// access and the parameters, and writes the page. Returns the exit status:
// 0 for every page, 2 for a report from a shell whose range held no log, 1
// when memory for the request body runs out. Error pages end the process
// themselves (status 0, or 2 from a shell). From a shell, the single word
// --help or -h prints the syntax help and --version the version line.
int RunTallywhirl(int argc, char** argv);

// Lowers the scheduling priority by req->priority when it lies in 1..19.
void ApplyPriority(const ReportRequest* req);

// Counts the hits of the requested range (RunAnalysis), writes the report
// after its page head, foot included (WriteReportPage), or as data in
// req->output's format after the CGI head (WriteReportData), and ends the
// run; returns the exit status of EndAnalysis.
int AnalyzeLogs(ReportRequest* req, CgiEnvironment* env);

// A JSON or CSV report is one document: the debugging tables (markup in
// the middle of it) and the keep-alive spaces of flushtoserver (text
// before a CSV table's header) are turned off.
void KeepDataOutputClean(ReportRequest* req);

// Frees extraFooter and extraHeader and sets both to null; a second call
// does nothing.
void EndTallywhirlCleanup(ReportRequest* req);

}  // namespace tw
