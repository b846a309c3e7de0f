// Symbolic links among the logs. A site owner who can write to the log
// directory could otherwise put there a link to another site's log, or to
// any file the program can read, and read it in a report.
#include "logsource/log_links.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/text.h"

namespace tw {

void ResolvePatternBase(char (&base)[kPathSize], const char* pattern) {
    base[0] = '\0';
    char dir[kPathSize];
    CopyText(dir, pattern);
    // Cut at the last '/' before the first wildcard: that much of the path
    // is fixed, and every match lies below it.
    char* wild = strpbrk(dir, "*?[");
    if (wild != nullptr) *wild = '\0';
    char* slash = strrchr(dir, '/');
    if (slash == nullptr)
        CopyText(dir, ".");
    else if (slash == dir)
        dir[1] = '\0';
    else
        *slash = '\0';
    char resolved[PATH_MAX];
    if (realpath(dir, resolved) != nullptr) CopyText(base, resolved);
}

int LeavesLogTree(const char* base, const char* path) {
    char resolved[PATH_MAX];
    if (base[0] == '\0' || realpath(path, resolved) == nullptr) return 0;
    const size_t len = strlen(base);
    if (len == 1 && base[0] == '/') return 0;
    return (strncmp(resolved, base, len) == 0 && resolved[len] == '/') ? 0 : 1;
}

}  // namespace tw
