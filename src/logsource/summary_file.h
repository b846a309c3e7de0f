// The log summary file (.TWS): the size and the first and last dates of
// every known log of a directory, so that unchanged logs are not read again.
#pragma once

#include <cstdio>

#include "logsource/log_file.h"
#include "logsource/log_item.h"

namespace tw {

// Opens the summary file for reading; null when path is empty or the file
// cannot be opened.
FILE* OpenSummaryFile(const char* path);
// How the entries of a summary file are written: "size,first,last,path" in
// the older files (version 1.5), "size,first,last,mtime,inode,path" since.
enum class SummaryFormat { kOlder, kCurrent };

// Next entry of the summary file into *item (status LOG_ITEM_FROM_SUMMARY,
// next null), with line as the line buffer; *format starts kOlder and is
// changed by the file's "!Version=" line. 0 at the end, and at a
// "!Version=" or "!Year0=" line that is not this program's: the rest of
// such a file is not trusted. Comments and empty lines are skipped; every
// character of a number other than ',' and '-' counts as a digit would, a
// '-' anywhere makes it negative; sizes, times and inodes wrap in 64 bits
// and dates in 32.
int ReadSummaryEntry(FILE* file, LineBuf* line, SummaryFormat* format, LogSummaryItem* item);
// Writes the list as the new summary file at path in the current format,
// through a temporary file beside it renamed over the old one; items marked
// LOG_ITEM_UNREAD are left out. Nothing when path is empty or the file
// cannot be written.
int WriteSummaryFile(const char* path, const LogSummaryItem* list);
// Removes the temporary files of WriteSummaryFile for path ("path.XXXXXX",
// six letters or digits) that a killed run left behind, once they are older
// than any write could take; nothing else.
void RemoveStaleSummaryTemps(const char* path);

}  // namespace tw
