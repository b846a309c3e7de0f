// The report page after its head: the header table, the sections in page
// order, the charts and the foot, written from the counts of one run.
#pragma once

#include "analysis/run_analysis.h"
#include "common/request.h"

namespace tw {

// Writes the page of run after its head: closes the debugging table that
// the reading opened (debugging runs), then the header table and, when
// some log reaches the range, the navigation bar, every section that req
// turns on and the charts, then the foot. Sorts run's lists by count as
// their tables show them (on run->threads threads when above 1).
void WriteReportPage(const ReportRequest* req, AnalysisRun* run);

}  // namespace tw
