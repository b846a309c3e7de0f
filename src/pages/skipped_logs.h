// Naming the logs a run passed over, for the administrator.
#pragma once

#include <cstdint>

#include "common/request.h"
#include "logsource/log_list.h"

namespace tw {

// Writes "cannot read PATH: REASON" for every log of list to the error log
// and, in a run from a shell, as "tallywhirl: cannot read PATH: REASON" to
// standard error, one line each, control characters as '?'. A CGI run
// writes nothing to standard error. Returns how many logs list holds.
int ReportSkippedLogs(const ReportRequest* req, const CgiEnvironment* env, const SkippedLog* list);
// Writes "skipped N lines longer than 1048576 characters" to the error log
// and, from a shell, with "tallywhirl: " to standard error, when count is
// not 0: such a line is never counted in part.
// Writes "cannot write the summary file PATH: REASON" to the error log and,
// from a shell, with "tallywhirl: " to standard error, when err is not 0:
// every later run then dates every log again.
void ReportSummaryNotWritten(const ReportRequest* req, const CgiEnvironment* env, const char* path,
                             int err);
void ReportSkippedLongLines(const ReportRequest* req, const CgiEnvironment* env, int64_t count);
// Writes "cannot read the country database PATH: REASON" to the error log
// and, from a shell, with "tallywhirl: " to standard error: the countries
// section is then all unknown.
void ReportCountryDbUnread(const ReportRequest* req, const CgiEnvironment* env, const char* path,
                           const char* reason);

}  // namespace tw
