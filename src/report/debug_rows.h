// The end of the debugging table of a debugging run: the memory counters
// and the search engine definitions.
#pragma once

#include "common/request.h"
#include "common/superlong.h"

namespace tw {

// Writes the memory rows (when the memory accounting is on, with their
// ratio to logBytesRead, the bytes the run read), closes the debugging
// table that the reading opened and lists the search engines.
void CloseDebugTable(const ReportRequest* req, SuperLong logBytesRead);

}  // namespace tw
