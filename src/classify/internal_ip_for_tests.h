// The resolver of access control, replaceable by tests.
#pragma once

namespace tw {

struct AccessResolver {
    // The address's name as a heap text the caller frees, or null.
    char* (*reverse)(const char* addr);
    // 1 when the forward look-up of name gives addr.
    int (*forwardHas)(const char* name, const char* addr);
};

// Puts resolver in place of the system's; null puts the system's back.
void SetAccessResolverForTests(const AccessResolver* resolver);

}  // namespace tw
