// Search engine definitions.
#include "search/search.h"

namespace tw {

// Definitions are not recorded yet: the search phrases report is still to
// come, and a line read now must simply not disturb the rest of the file.
void ParseSearchEngineDefinition(const char* text) { (void)text; }

}  // namespace tw
