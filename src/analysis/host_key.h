// The key of a client's host text, shared by the visitors' pairs and the
// countries' addresses, so that a hit hashes its host once for both.
#pragma once

#include <cstdint>

namespace tw {

// A 64-bit hash of host (null as "", at most 243 characters read), its
// bits mixed so that any of them may index a table. Two million hosts
// have no two keys alike but once in some ten million runs.
uint64_t HostKeyOf(const char* host);

}  // namespace tw
