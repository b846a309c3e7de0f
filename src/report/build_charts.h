// The time charts of the report model: hits per day of the range, per day
// of the week and per hour of the day.
#pragma once

#include "analysis/counts.h"
#include "report/report_model.h"

namespace tw {

// Each appends its chart to model from the counts of state: one point per
// calendar day from the range's first to the last day of the logs (daily,
// in the local calendar), per weekday from Sunday, or per hour from
// midnight, with its share of the chart's hits and the largest count.
void BuildDailyChart(const AnalysisState* state, ReportModel* model);
void BuildWeekdayChart(const AnalysisState* state, ReportModel* model);
void BuildHourlyChart(const AnalysisState* state, ReportModel* model);

}  // namespace tw
