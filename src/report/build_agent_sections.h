// The robots, status-code, browser-family and system sections of the
// report model, from the run's agent counters.
#pragma once

#include "analysis/counts.h"
#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Appends each of the four sections whose switch in req is on, in the
// order of their ids. Robots and families are ranked by hits (ties by
// name), with the switch's row limits; every status is shown, by code,
// with its class; a family's major versions are its sub-rows, most hits
// first. Percentages are of the section's total.
void BuildAgentSections(const ReportRequest* req, const AnalysisState* state, ReportModel* model);

// The robots filter's figures of the header: which filter is on and the
// hits it left out.
void BuildRobotsFilterFigures(const ReportRequest* req, const AnalysisState* state,
                              ModelHeader* header);

}  // namespace tw
