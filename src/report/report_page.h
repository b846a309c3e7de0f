// The report page after its head: the report model of one run built, the
// page written from it, and the foot.
#pragma once

#include "analysis/run_analysis.h"
#include "common/request.h"

namespace tw {

// Writes the page of run after its head: closes the debugging table that
// the reading opened (debugging runs), builds the report model of run
// (sorting its lists by count as their sections show them, on
// run->threads threads when above 1), writes the page of the request's
// style from it (the classic one unless Style=modern), then the foot.
void WriteReportPage(const ReportRequest* req, AnalysisRun* run);

}  // namespace tw
