// The modern page's visitors and countries sections, from the report
// model.
#pragma once

#include "report/report_model.h"

namespace tw {

// 1 for the two sections this file writes.
int IsModernVisitorSection(SectionId id);

// Writes one of them: title, description, summary and a table with column
// headers (visitors: day, visitors, hits, bytes, share; countries: hits,
// bytes, share, country with its code); a note, or "No items found", in place of
// the table when the section has one or no rows.
void WriteModernVisitorSection(const ReportModel* model, const ModelSection* section);

}  // namespace tw
