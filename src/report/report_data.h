// The report as data: the model of one run written as JSON or CSV.
#pragma once

#include "analysis/run_analysis.h"
#include "common/request.h"

namespace tw {

// Builds the report model of run (sorting its lists by count as their
// sections show them) and writes it in req->output's format, JSON or CSV;
// nothing for the page format, which WriteReportPage writes.
void WriteReportData(const ReportRequest* req, AnalysisRun* run);

}  // namespace tw
