// Domain-type codes turned into the descriptions of the networks file.
#include "classify/network.h"

namespace tw {

// Stand-in, filled in by the search phrase module: until then the item is
// left as the domain-type report counted it.
void ResolveItem(char* item, const char* networksPath) {
    (void)item;
    (void)networksPath;
}

}  // namespace tw
