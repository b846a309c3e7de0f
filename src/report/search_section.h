// The classic page's search phrases section, written from the report
// model.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes the search phrases section of model: the note on the built-in
// definitions, the summary, and for each engine with phrases its line of
// hits and share and its rows.
void WriteSearchSection(const ReportRequest* req, const ReportModel* model,
                        const ModelSection* section);

}  // namespace tw
