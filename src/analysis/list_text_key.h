// The key of a counting list's texts: how two texts compare and how a text
// hashes, under the list's comparison (bytes, or ASCII case ignored).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Byte order of two item-sized texts as unsigned characters, ignoring ASCII
// case when noCase is non-zero. Both must lie in arrays of kFieldSize bytes.
int CompareText(const char* a, const char* b, int noCase);

// CompareText between the first len bytes of key (none of them 0) and an
// item's text, which may be shorter than the key and is never read past
// its terminator.
int CompareKey(const char* key, size_t len, const char* itemText, int noCase);

// The hash of the first len bytes of text as the list compares them (never
// 0): equal texts under noCase hash alike, and nothing past len is read.
uint32_t HashText(const char* text, size_t len, int noCase);

}  // namespace tw
