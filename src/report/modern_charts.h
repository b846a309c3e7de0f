// The modern page's three time charts as inline SVG, from the model's
// points: no image is fetched, and each chart has its figures beside it as
// a table for readers that cannot see it.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes one chart section (daily, weekday or hourly): title, description,
// an SVG with one bar per point scaled to the largest, axes and labels,
// and a table of every point's hits and share. A chart whose largest point
// is 0 says that nothing was found instead.
void WriteModernChart(const ReportModel* model, const ModelSection* chart);

}  // namespace tw
