// The Virtual Hosts section of the report model, from the run's per-host
// counters.
#pragma once

#include "analysis/counts.h"
#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Appends the section: one row per host, most hits first (ties by name),
// cut by the switch's row limits, each with its bytes and its share of
// every hit the report counts (hits that name no host included, so the
// shares of a log that names a host on some lines only add up to less
// than 100%).
void BuildVhostSection(const ReportRequest* req, const AnalysisState* state, ReportModel* model);

}  // namespace tw
