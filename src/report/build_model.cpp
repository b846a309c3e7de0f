// The builder of the report model: the header's figures, the sections in
// page order and the sorting of the large lists ahead of their tables.
#include "report/build_model.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "common/run_parts.h"
#include "common/superlong.h"
#include "logsource/log_source.h"
#include "report/build_agent_sections.h"
#include "report/build_charts.h"
#include "report/build_tables.h"
#include "report/build_vhost_section.h"
#include "report/build_visitor_sections.h"
#include "search/search.h"

namespace tw {

static void BuildHeader(const ReportRequest* req, const AnalysisRun* run, ReportModel* model);
static void BuildSections(const ReportRequest* req, AnalysisState* state, ReportModel* model);
static void SortTablesAhead(const ReportRequest* req, AnalysisState* state, int threads);
static ModelDate DateOfText(const char* mmddyyyy);

void BuildMemoryFigures(const ReportRequest* req, const AnalysisRun* run, ReportModel* model) {
    ModelHeader* header = &model->header;
    header->memoryShown = req->smartMemoryEnabled != 0;
    if (!header->memoryShown) return;
    ModelMemory* memory = &header->memory;
    memory->keepEntries = req->smartMemoryKeepEntries;
    memory->reclaimKiB = req->smartMemoryReclaimSize;
    memory->maxKiB =
        req->smartMemoryMaxMemoryToAllocate > 0 ? req->smartMemoryMaxMemoryToAllocate : 0;
    memory->currentBytes = SmartMemoryCurrentBytes();
    memory->totalAllocated = SmartMemoryTotalBytesAllocated();
    memory->maximumBytes = SmartMemoryMaximumBytes();
    memory->totalFreed = SmartMemoryTotalBytesFreed();
    SuperLong read = run->logBytesRead;
    double logBytes = SuperLongToDouble(read.high, read.low);
    memory->allocatedPerLogByte =
        logBytes > 0 ? static_cast<double>(memory->totalAllocated) * 100.0 / logBytes : 0.0;
}

void BuildReportModel(const ReportRequest* req, AnalysisRun* run, ReportModel* model) {
    if (run->threads > 1) SortTablesAhead(req, &run->state, run->threads);
    BuildHeader(req, run, model);
    if (run->logsInRange) BuildSections(req, &run->state, model);
}

static void BuildHeader(const ReportRequest* req, const AnalysisRun* run, ReportModel* model) {
    ModelHeader* header = &model->header;
    header->title = req->title;
    header->site = req->homeUrl;
    header->findPath = req->findPath;
    header->authRealm = req->authRealm;
    header->authUser = req->authUser;
    header->vhost = req->vhost;
    header->filterDomains = req->filterDomains;
    header->filterFileTypes = req->filterFileTypes;
    header->rangeStartText = req->dateStart;
    header->rangeEndText = req->dateEnd;
    header->rangeStart = DateOfText(req->dateStart);
    header->rangeEnd = DateOfText(req->dateEnd);
    header->dateOrder = DateOrderOf(&req->logSource);
    header->reportTime = run->started;
    header->logsInRange = run->logsInRange;
    header->logsNotRead = run->logsNotRead;
    header->hits = run->state.hits;
    header->bytes = run->state.bytes;
    header->logBytesRead = run->logBytesRead;
    BuildRobotsFilterFigures(req, &run->state, header);
    if (!req->smartMemoryEnabled) return;
    for (CountListInfo* info = FirstListInfo(); info != nullptr; info = info->next)
        if (info->dropped != 0) header->droppedLists.push_back(info->name);
}

// The list tables in the order of their kinds, the search phrases after
// the referrers, the charts last.
static void BuildSections(const ReportRequest* req, AnalysisState* state, ReportModel* model) {
    BuildListSection(req, state, ListKind::kUrls, model);
    BuildListSection(req, state, ListKind::kReferrers, model);
    BuildSearchSection(req, model);
    for (int i = ListIndex(ListKind::kBrowsers); i < kListKinds; i++)
        BuildListSection(req, state, static_cast<ListKind>(i), model);
    if (req->dailyTotals) BuildDailyChart(state, model);
    if (req->hitsPerDayOfWeek) BuildWeekdayChart(state, model);
    if (req->hitsPerHour) BuildHourlyChart(state, model);
    BuildAgentSections(req, state, model);
    BuildVisitorSections(req, state, model);
    if (req->vhosts.enabled) BuildVhostSection(req, state, model);
}

// Sorts the large unordered lists of the tables to be built side by side
// on the run's threads, as far as each table shows them; the tables then
// find them in order. The lists are independent, and the order of such a
// list does not depend on when, how often or in how many parts it is
// sorted.
static void SortTablesAhead(const ReportRequest* req, AnalysisState* state, int threads) {
    // A smaller list is sorted as its table is built: handing it out
    // costs more than sorting it there.
    constexpr int32_t kItemsWorthAThread = 16384;
    struct Table {
        CountItem** list;
        TopNLimit limit;
    };
    std::vector<Table> tables;
    auto add = [&tables](int enabled, CountItem** list, const ReportSwitch& sw, int percent) {
        if (!enabled || !ListIsUnordered(*list) || ListLength(*list) < kItemsWorthAThread) return;
        tables.push_back({list, TopNLimit{sw.top, percent ? sw.topIsPercent : 0, sw.greater}});
    };
    for (int i = 0; i < kListKinds; i++) {
        const ReportSwitch& sw = SwitchOf(req, static_cast<ListKind>(i));
        add(sw.enabled, &state->lists[i], sw, 1);
    }
    // The search phrases show their top rows per engine, whatever the
    // percent setting says.
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next)
        add(req->search.enabled, &engine->phrases, req->search, 0);
    // Each list is gathered and linked in parts of about this many items,
    // which the run's threads take as they come: the largest lists do not
    // hold the others' threads up at the end (with one thread per share of
    // the items, a list of 233,000 URLs took two threads and 17 ms while
    // the rest were done after 8).
    constexpr int32_t kItemsPerPart = 16384;
    // The helpers stay within the address-space limit, as the reader's do.
    PartHelpers helpers(ThreadsWithinAddressSpace(threads) - 1, nullptr);
    RunParts(static_cast<int>(tables.size()), [&tables](int t) {
        const Table& table = tables[static_cast<size_t>(t)];
        CountItem** list = table.list;
        int64_t rows = TopNShownRows(*list, &table.limit);
        int parts = static_cast<int>((ListLength(*list) + kItemsPerPart - 1) / kItemsPerPart);
        *list = SortListHeadOnThreads(*list, rows, parts);
    });
}

// MMDDYYYY as a date; all 0 for any other text.
static ModelDate DateOfText(const char* mmddyyyy) {
    if (strlen(mmddyyyy) != 8) return ModelDate{0, 0, 0};
    int digits[8];
    for (int i = 0; i < 8; i++) {
        if (mmddyyyy[i] < '0' || mmddyyyy[i] > '9') return ModelDate{0, 0, 0};
        digits[i] = mmddyyyy[i] - '0';
    }
    return ModelDate{digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7],
                     digits[0] * 10 + digits[1], digits[2] * 10 + digits[3]};
}

}  // namespace tw
