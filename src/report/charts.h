// The classic page's time charts, written from the report model.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes a whole chart section of model (daily, weekday or hourly) with
// its navigation bar: a bar per point scaled to the largest, the days
// labelled in the date order of model's header; "No items found" when
// every count is 0. Nothing for a section that is not a chart.
void DisplayChart(const ReportRequest* req, const ReportModel* model, const ModelSection* chart);

}  // namespace tw
