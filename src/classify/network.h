// Domain-type codes turned into the readable names of the networks file.
#pragma once

namespace tw {

// Codes and descriptions of the networks file are read up to these widths
// (terminator counted).
constexpr int kNetworkCodeSize = 20;
constexpr int kNetworkDescriptionSize = 100;

// Rewrites item (a terminated text in a buffer of kFieldSize bytes, the
// domain-type code of a report row) in place: first to upper case, then to
// the description of the first line of the networks file at networksPath
// whose code equals it. A file that cannot be opened, a code not in the
// file or a code with an empty description leaves the upper-case code.
void ResolveItem(char* item, const char* networksPath);

}  // namespace tw
