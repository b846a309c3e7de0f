// The classic page's visitors and countries sections, from the report
// model.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// 1 for the ids this file writes.
int IsVisitorSection(SectionId id);

// Writes one whole section of those ids: the anchor, the title and
// description rows, the summary row, the table (visitors: day, visitors,
// hits, bytes, share; countries: hits, bytes, share, country with its code) and the end
// of the section with its navigation bar. A section with a note writes it
// as its one row; one without rows says "No items found".
void WriteVisitorSection(const ReportRequest* req, const ReportModel* model,
                         const ModelSection* section);

}  // namespace tw
