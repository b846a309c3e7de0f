// The time distribution charts of the report.
#pragma once

#include "analysis/counts.h"
#include "common/request.h"

namespace tw {

// Each writes a whole section with its navigation bar from the counts of
// state: one row per calendar day of the range (daily), per weekday from
// Sunday, or per hour from 12 am; "No items found" when every count is 0.
void DisplayDailyChart(const ReportRequest* req, const AnalysisState* state);
void DisplayWeekdayChart(const ReportRequest* req, const AnalysisState* state);
void DisplayHourlyChart(const ReportRequest* req, const AnalysisState* state);

}  // namespace tw
