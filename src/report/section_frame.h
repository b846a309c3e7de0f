// The parts every section of the report shares: its head, the summary row
// of its table, its end and the navigation bar between sections.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Opens a section: its anchor, the rule, the table, the title row and the
// cell of the description row, which the caller fills and closes. colspan
// 0 writes no colspan attribute. Title and color are the program's own.
void WriteSectionHead(const char* anchor, const char* color, const char* title, int colspan);

// The summary row of a table section; nothing when its distinct is 0. Top
// -1 with greater -1 writes only the count sentence. The browser section
// adds its brand shares, the search section spans one column.
void ReportSummary(const ModelSection* section, const char* color, const char* noun);

// Closes a section's table, writes the navigation bar of model's sections
// and flushes when the request asks for it.
void EndReportSection(const ReportRequest* req, const ReportModel* model);

// The navigation bar between model's sections; nothing when it holds fewer
// than two.
void OutputJumpBar(const ReportModel* model);

// One row of count, bytes, share and item (the item escaped).
void WriteCountedRow(const ModelRow& row);

}  // namespace tw
