// The classic report page, written from the report model alone.
#pragma once

#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Writes the page's header table and, when some log reaches the range,
// the navigation bar and every section of model in its order. Of req it
// reads only what belongs to the page: the image path, the extra header
// and whether to flush after each part.
void WriteClassicPage(const ReportRequest* req, const ReportModel* model);

}  // namespace tw
