// Domain-type codes turned into the descriptions of the networks file.
#pragma once

namespace tw {

// Rewrites item (a buffer of kFieldSize bytes holding a top-level domain
// code) in place into its description from the networks file at
// networksPath, or leaves it as it is.
void ResolveItem(char* item, const char* networksPath);

}  // namespace tw
