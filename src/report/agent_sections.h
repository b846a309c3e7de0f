// The classic page's sections of robots, status codes, browser families
// and operating systems, from the report model.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// 1 for the ids this file writes.
int IsAgentSection(SectionId id);

// Writes one whole section of those ids: the anchor, the title and
// description rows, the summary row, the table and the end of the section
// with its navigation bar. A section without rows says "No items found".
void WriteAgentSection(const ReportRequest* req, const ReportModel* model,
                       const ModelSection* section);

}  // namespace tw
