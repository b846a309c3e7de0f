// Search engine definitions.
#pragma once

#include "common/request.h"

namespace tw {

// Records one search engine from the text of a "search" line of the
// configuration file.
void ParseSearchEngineDefinition(const char* text);

// Prepares the engines before the logs are read (the built-in table when
// the configuration file defined none).
void Search_Init();

// Counts the search phrase of one referrer, if any; referrerCopy is a
// kFieldSize scratch copy that may be changed.
void CountSearchHits(char* referrerCopy);

// Writes the search phrases section when req->search is on.
void Search_Report(const ReportRequest* req);

// Writes the engine definitions into the debugging table.
void OutputSearchDebugInfo();

}  // namespace tw
