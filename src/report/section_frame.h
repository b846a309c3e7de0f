// The parts every section of the report shares: its head, the summary row
// of its table, its end and the navigation bar between sections.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Opens a section: its anchor, the rule, the table, the title row and the
// cell of the description row, which the caller fills and closes. colspan
// 0 writes no colspan attribute. Title and color are the program's own.
void WriteSectionHead(const char* anchor, const char* color, const char* title, int colspan);

// The summary row of a table; nothing when distinct is 0. Top -1 with
// greater -1 writes only the count sentence. The noun "browsers" adds the
// brand shares, based on the figure given to SetBrowserHits.
void ReportSummary(int32_t distinct, int32_t top, int32_t topIsPercent, int32_t greater,
                   const char* color, const char* noun);

// Closes a section's table, writes the navigation bar and flushes when the
// request asks for it.
void EndReportSection(const ReportRequest* req);

// The navigation bar between the sections; nothing when fewer than two
// sections are on.
void OutputJumpBar(const ReportRequest* req);

// The base of the brand shares in the browser summary; the driver sets it
// before the browser section is written.
void SetBrowserHits(int32_t browserHits);

// Forgets the browser base; part of ReportReset.
void SectionFrameReset();

}  // namespace tw
