// The report as one JSON document (output=json), read from the model alone.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes model as the JSON document that docs/report.schema.json
// describes: the version, the header, the sections in page order. Texts
// are written as the log held them, not HTML-escaped; bytes that are not
// UTF-8 become U+FFFD.
void WriteJsonReport(const ReportModel* model);

}  // namespace tw
