// The memory cap of the counting lists.
#include "analysis/smart_memory.h"

#include <cstring>

namespace tw {

char* smart_strdup(const char* text) {
    if (text == nullptr) return nullptr;
    return strdup(text);
}

}  // namespace tw
