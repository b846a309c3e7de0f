// The first and last dates of a log file, for the log list.
#pragma once

#include <cstdint>

#include "logsource/log_item.h"

namespace tw {

// Reads the first and last dates of item->path into item->firstTime and
// item->lastTime (left 0 without a dated line; the last is the first when
// no later one is found). Lines starting with '#' never count, nor do
// "!!" lines; a single '!' counts only for the last date. The backward
// windows end at the file's end or at listedSize, whichever is larger.
// 0 when the file cannot be opened.
int GetLogFileDateRange(LogSummaryItem* item, uint32_t listedSize);
// The same over an open descriptor of item's file (a regular file, see
// OpenLogFd), which stays open; its position is left anywhere.
int GetLogFileDateRangeFd(int fd, LogSummaryItem* item, uint32_t listedSize);
// The first and last dates of a compressed log, read in one pass from its
// start with the same line rules; both 0 without a first date. A damaged
// stream gives the dates of the lines before the fault. Returns 0 when the
// file cannot be opened.
int LogSourceCompressedLogDates(const char* path, int32_t* first, int32_t* last);

}  // namespace tw
