// Dialect detection: which format string a log's lines follow.
#pragma once

#include "common/request.h"

namespace tw {

// What one reader knows of the dialect of the log it reads.
struct FormatState {
    int formatKnown;
    char knownFormat[kFieldSize];  // the format string in force
    // Dialect: 0 none yet, 1 WebSTAR log format, 2 WebSTAR fields, 3 IIS,
    // 4 W3C IIS4, 5 WebSite, 6 WebSTAR/MacHTTP, 7 Netscape, 8 the site's
    // own, 9 W3C WebSTAR 2.1, 10 CLF/ELF.
    int curLogFormat;
};

// No format known and dialect 0, as at the start of every log file.
void FormatState_Reset(FormatState* fs);
// Routes one terminated line: header lines (starting with '#', "!!" or
// "format=") update *fs and give 0, so do comments (';') and empty lines;
// a data line gives 1 once a format is in force, guessed from the line's
// separators when none is known yet (0 when none fits). Header lines are
// split in place. With debugging on, the dialect's name goes to the page.
int RouteLine(FormatState* fs, char* line);

}  // namespace tw
