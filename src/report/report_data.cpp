// The sequence of a data report: the same model as the page's, handed to
// the writer of the requested format.
#include "report/report_data.h"

#include "report/build_model.h"
#include "report/csv_writer.h"
#include "report/json_writer.h"
#include "report/report_model.h"

namespace tw {

void WriteReportData(const ReportRequest* req, AnalysisRun* run) {
    ReportModel model{};
    BuildReportModel(req, run, &model);
    if (req->output == OutputFormat::kJson)
        WriteJsonReport(&model);
    else if (req->output == OutputFormat::kCsv)
        WriteCsvReport(&model);
}

}  // namespace tw
