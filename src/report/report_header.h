// The classic page's header table at the top of a report and the MB/GB
// suffix of its sizes.
#pragma once

#include <cstdint>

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

// The report writers' reset. They keep nothing between runs (a run's
// figures live in its model), so there is nothing to forget; the
// program's one reset calls it all the same.
void ReportReset();

}  // namespace tw
