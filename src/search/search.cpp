// Search engine definitions.
#include "search/search.h"

namespace tw {

// Definitions are not recorded yet: the search phrases report is still to
// come, and a line read now must simply not disturb the rest of the file.
void ParseSearchEngineDefinition(const char* text) {
    (void)text;
}

// Stand-ins, filled in by the search phrase module: until then no engine is
// defined, no phrase is counted and the section writes nothing.
void Search_Init() {}

void CountSearchHits(char* referrerCopy) { (void)referrerCopy; }

void Search_Report(const ReportRequest* req) { (void)req; }

void OutputSearchDebugInfo() {}

}  // namespace tw
