// The hash of the reverse DNS cache's buckets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Bob Jenkins' lookup2 hash of key[0..length), starting from initval.
uint32_t hash(const uint8_t* key, size_t length, uint32_t initval);

}  // namespace tw
