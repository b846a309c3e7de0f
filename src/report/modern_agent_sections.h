// The modern page's sections of robots, status codes, browser families and
// operating systems, from the report model.
#pragma once

#include "report/report_model.h"

namespace tw {

// 1 for the four sections this file writes.
int IsModernAgentSection(SectionId id);

// Writes one of them: title, description, summary and a table with column
// headers (robots: name, kind, hits, bytes, share, last visit; status
// codes: grouped by class, with bytes; families and systems: count, share
// and item, a family's versions listed in its cell).
void WriteModernAgentSection(const ModelSection* section);

}  // namespace tw
