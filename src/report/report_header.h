// The report's frame around its sections: the header table, the summary row
// of a table, the navigation bar, the end of a section, and the size suffix.
#pragma once

#include <cstdint>
#include <ctime>

#include "common/request.h"
#include "common/superlong.h"

namespace tw {

// The header table: logo, title, site, what was analysed, the totals and,
// when the memory cap dropped items, a warning naming the lists. The date
// of the report is the time given to SetReportStartTime.
void DisplayHeader(const ReportRequest* req, int32_t hits, SuperLong bytes);

// The summary row of a table; nothing when distinct is 0. Top -1 with
// greater -1 writes only the count sentence. The noun "browsers" adds the
// brand shares, based on the figure given to SetBrowserHits.
void ReportSummary(int32_t distinct, int32_t top, int32_t topIsPercent, int32_t greater,
                   const char* color, const char* noun);

// The navigation bar between the sections; nothing when fewer than two
// sections are on.
void OutputJumpBar(const ReportRequest* req);

// Opens a section: its anchor, the rule, the table, the title row and the
// cell of the description row, which the caller fills and closes. colspan
// 0 writes no colspan attribute. Title and color are the program's own.
void WriteSectionHead(const char* anchor, const char* color, const char* title, int colspan);

// Closes a section's table, writes the navigation bar and flushes when the
// request asks for it.
void EndReportSection(const ReportRequest* req);

// Writes " (x.y MB)" or " (x.y GB)" for a byte count of half a megabyte and
// more; nothing below that.
void PrintMbGbSuffix(uint32_t billions, uint32_t units);

// The base of the brand shares in the browser summary; the driver sets it
// before the browser section is written.
void SetBrowserHits(int32_t browserHits);

// The time the run started, the header's date of the report.
void SetReportStartTime(time_t started);

// Module reset: no browser base, no start time.
void ReportReset();

}  // namespace tw
