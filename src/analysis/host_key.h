// The key of a client's host text, shared by the visitors' pairs and the
// countries' addresses, so that a hit hashes its host once for both.
#pragma once

#include <cstdint>

namespace tw {

// A 64-bit hash of host (null as "", at most 243 characters read), its
// bits mixed so that any of them may index a table. Two million hosts
// have no two keys alike but once in some ten million runs.
uint64_t HostKeyOf(const char* host);

// MurmurHash3's 64-bit finaliser: every input bit reaches every output
// bit, so that any bits of a key built from hashes may index a table.
inline uint64_t MixBits(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace tw
