// The visitors and countries sections of the report model, from the run's
// visitor and country counters.
#pragma once

#include "analysis/counts.h"
#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Appends the visitors section and then the countries section, each when
// its switch in req is on. Visitors: one row per day with hits, in day
// order, its item the day as YYYY-MM-DD, its count the day's visitors, its
// share of the range's visitors (total); its hits and bytes beside.
// Countries: ranked by hits (ties by code, the unknown last), cut by the
// switch's row limits, the item "Name (CC)" or "Unknown"; without a
// readable database the section holds a note and no rows.
void BuildVisitorSections(const ReportRequest* req, const AnalysisState* state, ReportModel* model);

}  // namespace tw
