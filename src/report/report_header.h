// The classic page's header table at the top of a report and the MB/GB
// suffix of its sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// The classic page's header table from the model's header: the extra
// header of req, logo, title, site, what was analysed, the totals and,
// when the memory cap dropped items, a warning naming the lists.
void DisplayHeader(const ReportRequest* req, const ModelHeader* header);

// Writes " (x.y MB)" or " (x.y GB)" for a byte count of half a megabyte and
// more; nothing below that.
void PrintMbGbSuffix(uint32_t billions, uint32_t units);

// Room for a date of the range and for the date of the report as the
// two formatters below write them.
constexpr int kDateRangeSize = 20;
constexpr int kReportDateSize = 100;

// The time the run started in the date order's words ("November 03, 2025
// at 09:15 AM"); "" when it does not fit size.
void FormatReportDate(char* out, size_t size, time_t reportTime, DateOrder dateFormat);

// A range date given as MMDDYYYY (a shorter text padded with '0') in the
// date order's layout ("11/01/2025"), cut to size.
void FormatRangeDate(char* out, size_t size, const char* date, DateOrder dateFormat);

// The report writers' reset. They keep nothing between runs (a run's
// figures live in its model), so there is nothing to forget; the
// program's one reset calls it all the same.
void ReportReset();

}  // namespace tw
