// The modern page's table sections: the list sections and the search
// phrases, from the report model.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes one list section (URLs, referrers, browsers, bad URLs, bad
// referrers, domains, domain types): title, description, summary, and a
// table of count, share (with a bar of it) and item, linked where the model
// links it, a bad URL's referrers listed in its cell.
void WriteModernListSection(const ModelSection* section);

// Writes the search phrases: each engine's line and its phrases with their
// counts and their share of the engine's hits.
void WriteModernSearchSection(const ModelSection* section);

// Writes the summary of a table section: which rows are shown, how many
// distinct items there were and, for browsers, the two brand shares.
// Nothing when the section found no item.
void WriteModernSummary(const ModelSection* section, const char* noun);

// One row of count, bytes, share and item (the item as UTF-8, escaped).
void WriteModernCountedRow(const ModelRow& row);

}  // namespace tw
