// The classic page's top-N tables: the seven list sections, written from
// the report model, and the row writer they share with the search phrases.
#pragma once

#include <cstddef>

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes one whole list section of the model: the anchor, the title and
// description rows, the summary row, the table (DisplayList) and the end
// of the section with its navigation bar (model's sections).
void DisplayListSection(const ReportRequest* req, const ReportModel* model,
                        const ModelSection* section);

// Writes the column header and the rows of a list section: count,
// percentage and the item, linked where the model links it, a bad URL's
// referrers below it. A section without items writes the "No items found"
// row instead.
void DisplayList(const ModelSection* section);

// Writes the search phrase rows rows[first] to rows[end - 1]: count and
// item, no percentage.
void WritePhraseRows(const ModelSection* section, size_t first, size_t end);

}  // namespace tw
