// The classic report page: the header table and the sections of the
// model, each written by the writer of its kind.
#include "report/classic_page.h"

#include "report/agent_sections.h"
#include "report/charts.h"
#include "report/report_header.h"
#include "report/search_section.h"
#include "report/section_frame.h"
#include "report/top_n.h"
#include "report/vhost_section.h"
#include "report/visitor_sections.h"

namespace tw {

void WriteClassicPage(const ReportRequest* req, const ReportModel* model) {
    DisplayHeader(req, &model->header);
    if (!model->header.logsInRange) return;
    OutputJumpBar(model);
    for (const ModelSection& section : model->sections) {
        if (section.id == SectionId::kSearch)
            WriteSearchSection(req, model, &section);
        else if (IsAgentSection(section.id))
            WriteAgentSection(req, model, &section);
        else if (IsVisitorSection(section.id))
            WriteVisitorSection(req, model, &section);
        else if (section.id == SectionId::kVhosts)
            WriteVhostSection(req, model, &section);
        else if (SectionIsChart(section.id))
            DisplayChart(req, model, &section);
        else
            DisplayListSection(req, model, &section);
    }
}

}  // namespace tw
