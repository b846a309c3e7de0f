// The search phrases section of the report and the engine listing of the
// debugging output.
#pragma once

#include "common/request.h"
#include "search/search.h"

namespace tw {

// Writes the search phrases section when req->search is on, nothing else.
void WriteSearchSection(const ReportRequest* req);

// Writes one engine's block of rows; nothing when its phraseCount is 0.
// top counts rows per engine, also when topIsPercent is set.
void DisplayEnginePhrases(const ReportRequest* req, SearchEngine* engine);

// Writes the engine definitions for the debugging output.
void OutputSearchDebugInfo();

}  // namespace tw
