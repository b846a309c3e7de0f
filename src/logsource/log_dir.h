// Log discovery over the system's wildcard search, and the names made from
// a logs pattern.
#pragma once

#include <glob.h>

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

// What the directory search reports for one match.
struct FindData {
    uint32_t attrib;
    int32_t timeCreate;
    int32_t timeAccess;
    int32_t timeWrite;
    uint64_t size;         // from stat(), 0 when it fails
    int64_t mtime;         // from stat(), 0 when it fails
    char name[kPathSize];  // the match's own name, without its directory
    // The match's full path as the pattern spells it: a wildcard in a
    // directory part gives each match its own directory.
    char path[kPathSize];
    // The file the match names, through any symbolic link: its identity,
    // and 0 for a regular file or the reason it cannot be a log (an errno of
    // stat(), EISDIR, kNotRegularFile).
    uint64_t dev;
    uint64_t ino;
    int err;
};

// One directory search: the matches of a pattern in hand and the first
// fault met. A zeroed record is a search not started.
struct LogSearch {
    glob_t glob;
    int active;  // glob holds matches to free
    size_t index;
    char faultPath[kPathSize];
    int faultErr;
    int followLinks;       // any link target is a log (FollowLogLinks=1)
    char base[kPathSize];  // the resolved directory the matches must stay in
};

// The first match of pattern (glob() without flags, sorted), ending the
// search's earlier one: 0 with the match in *data, -1 when there is none or
// the pattern is empty.
int FindFirstMatch(LogSearch* search, const char* pattern, FindData* data);
// The next match: 0 with it in *data, -1 when used up.
int FindNextMatch(LogSearch* search, FindData* data);
// Frees the search's matches, if any.
void FindCloseMatches(LogSearch* search);
// A directory of the last FindFirstMatch that could not be read, or the
// pattern itself when it names one file that cannot be examined: its path
// and the errno in *err; null when the search met no such fault.
const char* FindFault(const LogSearch* search, int* err);

// 0 for a null or empty name, "." and ".."; 1 otherwise.
int FileIsntDots(const char* name);
// dst becomes path up to and including its last '/', "" without one.
void MakeDirWithSlash(char (&dst)[kPathSize], const char* path);
// The default summary name made from a logs pattern: its last component with
// '*' as 's', '?' as 'q', letters and digits kept and anything else as '_';
// "summary" when the pattern has no '/' or ends in one.
void CreateDefaultSummaryName(char (&dst)[kPathSize], const char* pattern);

}  // namespace tw
