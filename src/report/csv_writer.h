// The report as one CSV table (output=csv), read from the model alone.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes model as one RFC 4180 table, CRLF line ends, a header row first:
// section,rank,count,percent,bytes,item,parent. The header's figures come
// first as rows of section "header" (item names the figure; a number
// stands in count, a text in parent), then every section's rows in page
// order: a bad URL's referrers with the URL as parent and no rank, a
// search phrase with its engine as parent, a chart point with its day,
// weekday or hour as item. Empty cells for what a row does not have.
void WriteCsvReport(const ReportModel* model);

}  // namespace tw
