// The first and last dates of a log file, for the log list.
#pragma once

#include <cstdint>

#include "logsource/log_item.h"
#include "logsource/settings.h"

namespace tw {

// Reads the first and last dates (guessed under settings) of the file open
// as fd (a regular file,
// see OpenLogFd, which stays open; its position is left anywhere) into
// item->firstTime and item->lastTime (left 0 without a dated line; the last
// is the first when no later one is found). A date later than now plus a
// day is taken for neither, nor for the last one more than a day before the
// first: the next dated line is taken. Lines starting with '#' never
// count, nor do "!!" lines; a single '!' counts only for the last date. The
// backward windows end at the file's end or at listedSize, whichever is
// larger. A compressed log is read in one pass from its start with the same
// line rules, and a damaged stream gives the dates of the lines before the
// fault. 0 when the file cannot be read.
int GetLogFileDateRangeFd(const ReaderSettings* settings, int fd, LogSummaryItem* item,
                          uint64_t listedSize);

}  // namespace tw
