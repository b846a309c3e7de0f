// Search engine definitions.
#pragma once

namespace tw {

// Records one search engine from the text of a "search" line of the
// configuration file.
void ParseSearchEngineDefinition(const char* text);

}  // namespace tw
