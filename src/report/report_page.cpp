// The sequence of the report page: header table, sections, charts, foot.
#include "report/report_page.h"

#include <cstdint>
#include <ctime>
#include <vector>

#include "analysis/counts.h"
#include "analysis/list.h"
#include "common/output.h"
#include "common/run_parts.h"
#include "pages/frame.h"
#include "report/charts.h"
#include "report/debug_rows.h"
#include "report/report_header.h"
#include "report/search_section.h"
#include "report/top_n.h"
#include "search/search.h"

namespace tw {

static void WriteSections(const ReportRequest* req, AnalysisState* state);
static void WriteListSection(const ReportRequest* req, AnalysisState* state, ListKind kind);
static void SortTablesAhead(const ReportRequest* req, AnalysisState* state, int threads);

void WriteReportPage(const ReportRequest* req, AnalysisRun* run) {
    AnalysisState* state = &run->state;
    if (req->debug) {
        CloseDebugTable(req, run->logBytesRead);
        if (req->flushToServer) OutFlush();
    }
    if (run->threads > 1) SortTablesAhead(req, state, run->threads);
    SetReportStartTime(run->started);
    DisplayHeader(req, run);
    if (run->logsInRange) WriteSections(req, state);
    PrintFooter(req, static_cast<int32_t>(time(nullptr) - run->started));
}

// The sections in page order: the list tables in the order of their kinds,
// the search phrases after the referrers, the charts last.
static void WriteSections(const ReportRequest* req, AnalysisState* state) {
    OutputJumpBar(req);
    WriteListSection(req, state, ListKind::Urls);
    WriteListSection(req, state, ListKind::Referrers);
    WriteSearchSection(req);
    if (req->browsers.enabled) SetBrowserHits(state->browserHits);
    for (int i = ListIndex(ListKind::Browsers); i < kListKinds; i++)
        WriteListSection(req, state, static_cast<ListKind>(i));
    if (req->dailyTotals) DisplayDailyChart(req, state);
    if (req->hitsPerDayOfWeek) DisplayWeekdayChart(req, state);
    if (req->hitsPerHour) DisplayHourlyChart(req, state);
}

// One list's section when its switch is on. The bad URLs and bad referrers
// take their shares of all requests, as the URLs do.
static void WriteListSection(const ReportRequest* req, AnalysisState* state, ListKind kind) {
    struct Section {
        ListSectionId id;
        int32_t AnalysisState::*total;
    };
    static const Section kSections[kListKinds] = {
        {ListSectionId::kUrls, &AnalysisState::requestHits},
        {ListSectionId::kReferrers, &AnalysisState::referrerHits},
        {ListSectionId::kBrowsers, &AnalysisState::browserHits},
        {ListSectionId::kBadUrls, &AnalysisState::requestHits},
        {ListSectionId::kBadReferrers, &AnalysisState::requestHits},
        {ListSectionId::kDomains, &AnalysisState::domainHits},
        {ListSectionId::kDomainTypes, &AnalysisState::domainTypeHits},
    };
    const ReportSwitch& sw = SwitchOf(req, kind);
    if (!sw.enabled) return;
    const Section& section = kSections[ListIndex(kind)];
    DisplayListSection(req, section.id, ListOf(state, kind), &sw, state->*section.total);
}

// Sorts the large unordered lists of the tables to be written side by side
// on the run's threads, as far as each table shows them; the tables then
// find them in order. The lists are independent, and the order of such a
// list does not depend on when, how often or in how many parts it is
// sorted.
static void SortTablesAhead(const ReportRequest* req, AnalysisState* state, int threads) {
    // A smaller list is sorted as its table is written: handing it out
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
    PartHelpers helpers(threads - 1, nullptr);
    RunParts(static_cast<int>(tables.size()), [&tables](int t) {
        const Table& table = tables[static_cast<size_t>(t)];
        CountItem** list = table.list;
        int64_t rows = TopNShownRows(*list, &table.limit);
        int parts = static_cast<int>((ListLength(*list) + kItemsPerPart - 1) / kItemsPerPart);
        *list = SortListHeadOnThreads(*list, rows, parts);
    });
}

}  // namespace tw
