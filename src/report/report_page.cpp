// The sequence of the report page: the report model built from the run's
// counts, then the page written from it and the foot.
#include "report/report_page.h"

#include <cstdint>
#include <ctime>

#include "common/output.h"
#include "pages/frame.h"
#include "pages/modern_frame.h"
#include "report/build_model.h"
#include "report/classic_page.h"
#include "report/debug_rows.h"
#include "report/modern_page.h"
#include "report/report_model.h"

namespace tw {

void WriteReportPage(const ReportRequest* req, AnalysisRun* run) {
    ReportModel model{};
    BuildMemoryFigures(req, run, &model);
    if (req->debug) {
        CloseDebugTable(&model.header);
        if (req->flushToServer) OutFlush();
    }
    BuildReportModel(req, run, &model);
    if (req->style == PageStyle::kModern) {
        WriteModernPage(req, &model);
        PrintModernFooter(req, static_cast<int32_t>(time(nullptr) - run->started));
        return;
    }
    WriteClassicPage(req, &model);
    PrintFooter(req, static_cast<int32_t>(time(nullptr) - run->started));
}

}  // namespace tw
