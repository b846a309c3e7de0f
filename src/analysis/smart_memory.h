// The memory cap of the counting lists.
#pragma once

namespace tw {

// A newly allocated copy of text, or null when text is null or no memory can
// be had. The caller frees it with free().
char* smart_strdup(const char* text);

}  // namespace tw
