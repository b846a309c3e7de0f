// The first and last dates of a log file, for the log list.
#pragma once

#include <cstdint>

#include "logsource/line_dater.h"
#include "logsource/log_item.h"

namespace tw {

// Reads the first and last dates of the file open as fd (a regular file,
// see OpenLogFd, which stays open; its position is left anywhere) into
// item->firstTime and item->lastTime (left 0 without a dated line; the last
// is the first when no later one is found). Each line is dated by dater as
// the hit parser reads it, so that text in another field (a forwarded-for
// list, a URL) never dates a log; the dates are kept as the stamps read in
// local time (see UncorrectGmtTime). A date later than the dater's now plus
// a day is taken for neither, nor for the last one more than a day before
// the first: the next dated line is taken. A line starting with a single
// '!' counts only for the last date. The backward windows end at the
// file's end or at listedSize, whichever is larger; each is read in the
// dialect of the first date, and once one gives a date after header lines
// that changed the dialect, the lines after it are read in the new one. A compressed log is
// read in one pass from its start with the same line rules, and a damaged
// stream gives the dates of the lines before the fault. 0 when the file
// cannot be read.
int GetLogFileDateRangeFd(LineDater* dater, int fd, LogSummaryItem* item, uint64_t listedSize);

}  // namespace tw
