// Validation of a report request and its date range.
#pragma once

#include <cstddef>

#include "common/request.h"

namespace tw {

// Width of a sortable date text YYYYMMDD, with room for any int year.
constexpr int kMaxNameSize = 24;

// Completes req with the values that depend on other parameters (dates from
// the month/day/year fields, the title, the find path) and raises the first
// error that applies, in the order 4, 5, 6, 8, 7. Returns only when the
// request can be served.
void CheckParams(CgiEnvironment* env, ReportRequest* req);

// Reads month, day and year of dateStart and dateEnd (MMDDYYYY): the leading
// integer of characters 1-2, of 3-4, and of the text from the fifth on; a
// part without digits gives 0.
void ParseDate(int* startMonth, int* startDay, int* startYear, int* endMonth, int* endDay,
               int* endYear, const ReportRequest* req);

// Writes the sortable date: the year in decimal, then month and day with
// two digits each.
void MakeMaxName(char* dst, size_t size, int month, int day, int year);

}  // namespace tw
