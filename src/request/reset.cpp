// The one reset of the whole program's state: every stateful module's own
// reset, called in one place so that a module added later is reset too
// once it is listed here.
#include "request/reset.h"

#include "analysis/list.h"
#include "analysis/logs.h"
#include "analysis/report.h"
#include "analysis/smart_memory.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/pattern.h"
#include "common/progress.h"
#include "config/param.h"
#include "didudaze/didudaze.h"
#include "didudaze/log_dir.h"
#include "pages/shell_error.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {

void ResetAllModules() {
    DidudAze_Reset();
    DidudAze_ResetFormatState();
    LogDir_Reset();
    Param_Reset();
    PatternReset();
    DNSLookup_Reset();
    RequestFiltersReset();
    BrowserBrandsReset();
    Search_Reset();
    SearchPhrasesReset();
    ProgressReset();
    ShellErrorReset();
    SmartMemoryReset();
    ListReset();
    ResetAnalysis();
    ReportReset();
}

}  // namespace tw
