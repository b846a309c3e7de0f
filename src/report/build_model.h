// The builder of the report model: after the counting, everything a report
// says, from the run's counts, the search tallies and the request.
#pragma once

#include "analysis/run_analysis.h"
#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Takes the memory figures into model->header when req's memory
// accounting is on, as they stand now: a debugging run writes them as soon
// as the reading ends, before the rest of the model is built.
void BuildMemoryFigures(const ReportRequest* req, const AnalysisRun* run, ReportModel* model);

// Fills the header of model and, when some log reaches the range, appends
// every section that req turns on in page order. Sorts run's lists by
// count as far as their sections show them (the large ones on
// run->threads threads when above 1); model's rows then point into them.
void BuildReportModel(const ReportRequest* req, AnalysisRun* run, ReportModel* model);

}  // namespace tw
