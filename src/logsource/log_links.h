// Symbolic links among the logs: a link in the log directory is a log only
// when it leads to a file inside that directory's tree, unless the
// configuration allows any target (FollowLogLinks=1).
#pragma once

#include "common/request.h"

namespace tw {

// The reason of a match refused as a link that leaves the log directory's
// tree (beside the errnos and kNotRegularFile of log_file.h).
constexpr int kLinkLeavesLogTree = -2;

// The resolved directory a pattern's matches must stay in: the pattern's
// directory up to its first component with a wildcard ("logs/*/access.log"
// gives logs), resolved through every link; "" when it cannot be resolved.
void ResolvePatternBase(char (&base)[kPathSize], const char* pattern);

// 1 when path, resolved through every link, lies outside base.
int LeavesLogTree(const char* base, const char* path);

}  // namespace tw
