// Shortening URLs, hosts and addresses into report items.
#include "classify/truncate.h"

namespace tw {

int IsIpAddr(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ') p++;
    if (*p == '\0') return 0;
    int dots = 0;
    long part = 0;
    for (;; p++) {
        if (*p >= '0' && *p <= '9') {
            // Beyond 255 the value no longer matters; capping keeps it from
            // overflowing on a long run of digits.
            if (part <= 255) part = part * 10 + (*p - '0');
        } else if (*p == '.') {
            if (part > 255) return 0;
            if (++dots > 3) return 0;
            part = 0;
        } else if (*p == '\0' || *p == ' ') {
            break;
        } else {
            return 0;
        }
    }
    return (dots == 3 && part <= 255) ? 1 : 0;
}

}  // namespace tw
