// The end of the debugging table of a debugging run: the memory counters
// and the search engine definitions.
#pragma once

#include "common/request.h"

namespace tw {

// Writes the memory rows (when the memory accounting is on), closes the
// debugging table that the reading opened and lists the search engines.
void CloseDebugTable(const ReportRequest* req);

}  // namespace tw
