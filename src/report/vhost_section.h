// The classic page's Virtual Hosts section, from the report model.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes the whole section: the anchor, the title and description rows,
// the summary row, a table of host, hits, bytes and share, and the end of
// the section with its navigation bar. Without rows it says "No items
// found".
void WriteVhostSection(const ReportRequest* req, const ReportModel* model,
                       const ModelSection* section);

}  // namespace tw
