// The header table at the top of a report and the MB/GB suffix of its
// sizes.
#pragma once

#include <cstdint>
#include <ctime>

#include "analysis/run_analysis.h"
#include "common/request.h"
#include "common/superlong.h"
// The driver writes the navigation bar after the header and sets the
// browser base through this header; it reaches them here until it names
// report/section_frame.h itself.
#include "report/section_frame.h"

namespace tw {

// The header table: logo, title, site, what was analysed, the totals of
// run (or that no log reaches the range) and, when the memory cap dropped
// items, a warning naming the lists. The date of the report is the time
// given to SetReportStartTime.
void DisplayHeader(const ReportRequest* req, const AnalysisRun* run);

// Writes " (x.y MB)" or " (x.y GB)" for a byte count of half a megabyte and
// more; nothing below that.
void PrintMbGbSuffix(uint32_t billions, uint32_t units);

// The time the run started, the header's date of the report.
void SetReportStartTime(time_t started);

// The report writers' reset: no start time, no browser base.
void ReportReset();

}  // namespace tw
