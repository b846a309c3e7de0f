// The modern report page, written from the report model alone: HTML5 in
// UTF-8, the header figures as cards, tables with headers, inline SVG
// charts. The classic page stays the default; Style=modern chooses this.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes the page's header (the extra header unescaped, the logo, title,
// site, what was analysed and the totals as cards) and, when some log
// reaches the range, the navigation and every section of model in its
// order. Of req it reads the image path, the extra header and whether to
// flush after each section. Outside texts are escaped as UTF-8.
void WriteModernPage(const ReportRequest* req, const ReportModel* model);

}  // namespace tw
