// The end of the debugging table of a debugging run: the memory counters
// and the search engine definitions.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes the memory rows of header (when it holds them), closes the
// debugging table that the reading opened and lists the search engines.
void CloseDebugTable(const ModelHeader* header);

// Writes the search engine definitions (not their phrases).
void OutputSearchDebugInfo();

}  // namespace tw
