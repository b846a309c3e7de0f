// The one reset of the whole program's state: every stateful module's own
// reset, called in one place so that a module added later is reset too
// once it is listed here.
#include "request/reset.h"

#include "analysis/list.h"
#include "analysis/run_analysis.h"
#include "analysis/smart_memory.h"
#include "classify/agent_verdict.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/pattern.h"
#include "common/progress.h"
#include "config/param.h"
#include "pages/shell_error.h"
#include "report/report_header.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {

void ResetAllModules() {
    ParamReset();
    PatternReset();
    DNSLookupReset();
    RequestFiltersReset();
    BrowserBrandsReset();
    AgentTablesReset();
    SearchReset();
    SearchPhrasesReset();
    ProgressReset();
    ShellErrorReset();
    SmartMemoryReset();
    ListReset();
    ResetAnalysis();
    ReportReset();
}

}  // namespace tw
