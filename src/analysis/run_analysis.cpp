// The analysis driver: turns the hits of the requested range into counts and
// has the report body written, section by section, straight to the output
// stream.
#include "analysis/run_analysis.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "analysis/count_hit.h"
#include "analysis/list.h"
#include "analysis/parallel.h"
#include "analysis/smart_memory.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/pattern.h"
#include "classify/truncate.h"
#include "common/alloc.h"
#include "common/bump_pool.h"
#include "common/civil_day.h"
#include "common/number.h"
#include "common/output.h"
#include "common/progress.h"
#include "common/run_parts.h"
#include "common/text.h"
#include "config/request_checks.h"
#include "logsource/log_dir.h"
#include "logsource/log_source.h"
#include "pages/error_page.h"
#include "pages/frame.h"
#include "pages/log_debug.h"
#include "pages/shell_error.h"
#include "pages/skipped_logs.h"
#include "report/charts.h"
#include "report/report_header.h"
#include "report/search_section.h"
#include "report/top_n.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {

// A space goes out after this many hits so that a web server with a time-out
// sees the run is alive.
static constexpr int32_t kKeepAliveHits = 1000;
static constexpr int kNoLogFilesError = 11;

static void WriteMemoryRows(const ReportRequest* req);
static int32_t RangeTime(time_t t);
static void WriteNoLogsInRangeLine();
static void AllocateDayCounts(AnalysisState* state);
static void SortListsAhead(const ReportRequest* req, AnalysisState* state);
static void TableHeads(const ReportRequest* req, HeadRows (&rows)[kListKinds],
                       const HeadRows* (&heads)[kListKinds]);

int AnalysisThreadCount(const ReportRequest* req) {
    long n = req->threads;
    if (n <= 0) n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) n = 1;
    return n > kMaxThreads ? kMaxThreads : static_cast<int>(n);
}

void ResetAnalysis() {
    ReleaseListsLeftForExit();
    // The threads' items are in lists no longer: their pool goes last.
    BumpPoolReleaseAll();
    ReportReset();
}

int RunAnalysis(ReportRequest* req, CgiEnvironment* env) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    time_t started = time(nullptr);
    SetReportStartTime(started);

    int startMonth = 0, startDay = 0, startYear = 0, endMonth = 0, endDay = 0, endYear = 0;
    ParseDate(&startMonth, &startDay, &startYear, &endMonth, &endDay, &endYear, req);
    struct tm start = {};
    start.tm_mday = startDay;
    start.tm_mon = startMonth - 1;
    start.tm_year = startYear - 1900;
    start.tm_isdst = -1;
    state.startTime = RangeTime(mktime(&start));
    state.startDate = start;
    struct tm end = {};
    end.tm_sec = 59;
    end.tm_min = 59;
    end.tm_hour = 23;
    end.tm_mday = endDay;
    end.tm_mon = endMonth - 1;
    end.tm_year = endYear - 1900;
    end.tm_isdst = -1;
    state.endTime = RangeTime(mktime(&end));
    if (req->dailyTotals) AllocateDayCounts(&state);

    LogSourceInit(req, state.startTime, state.endTime);
    ReportSkippedLogs(req, env, LogSourceSkippedLogs());
    if (LogSourceLogFilesFound() == 0) ServerError(kNoLogFilesError, env, req);

    ClearListRegistry();
    SmartMemoryInit(req);
    SearchInit();

    InitGlobalLists(&state);

    if (req->subdirs && req->findPattern) {
        size_t len = strlen(req->findPath);
        if (len == 0 || req->findPath[len - 1] != '*') {
            if (len >= sizeof req->findPath - 1) len = sizeof req->findPath - 2;
            req->findPath[len] = '*';
            req->findPath[len + 1] = '\0';
        }
    }
    size_t findLen = strlen(req->findPath);

    state.generalReports =
        (req->requests.enabled || req->referrers.enabled || req->browsers.enabled ||
         req->domains.enabled || req->domainTypes.enabled || req->dailyTotals ||
         req->hitsPerDayOfWeek || req->hitsPerHour)
            ? 1
            : 0;

    if (req->debug) {
        OutText("<center><table border=1 cellspacing=0>\n");
        OutText(
            "<tr><td colspan=6 align=center><font size=\"+1\"><b>Debugging "
            "Information</b></font></td></tr>\n");
    }

    if (req->dnsLookupEnabled == 0)
        state.dnsMode = DnsMode::Off;
    else if (IpAddrsOnly(req->filterDomains))
        state.dnsMode = DnsMode::DomainListsOnly;
    else
        state.dnsMode = DnsMode::EveryHit;

    HitRecord hit;
    int32_t filesOpened = 0;
    int32_t lineCounter = 0;
    ProgressStart(env->commandLine);
    int threads = AnalysisThreadCount(req);
    if (CanReadInParallel(req, &state, threads)) {
        int32_t hitsRead = 0;
        HeadRows rows[kListKinds];
        const HeadRows* heads[kListKinds];
        TableHeads(req, rows, heads);
        ReadLogsInParallel(req, &state, findLen, threads, &hitsRead, heads);
        // Nothing else is written while the logs are read, so the spaces
        // that a one-thread reading spreads over it can follow it instead.
        if (req->flushToServer) {
            for (int32_t i = 0; i < hitsRead / (kKeepAliveHits + 1); i++) {
                OutText(" ");
                OutFlush();
                fflush(nullptr);
            }
        }
    }
    // After a reading on threads the list is used up and this finds nothing.
    while (LogDebugNextLogFile(LogSourceDebugEnabled())) {
        filesOpened++;
        while (LogSourceParseNextLine(&hit)) {
            ProgressUpdate(filesOpened, LogSourceGetTotalLogBytesRead(), state.hits);
            if (req->flushToServer) {
                lineCounter++;
                if (lineCounter > kKeepAliveHits) {
                    OutText(" ");
                    OutFlush();
                    fflush(nullptr);
                    lineCounter = 0;
                }
            }
            if (hit.time < state.startTime) continue;
            // A log is written in time order: nothing later in this file can
            // fall inside the range again.
            if (hit.time > state.endTime) break;
            CountHit(req, &state, &hit, findLen);
        }
    }
    LogSourceNextLogFileDone();
    ProgressEnd();

    SmartMemoryReadingDone();
    if (req->debug) {
        if (req->smartMemoryEnabled) WriteMemoryRows(req);
        OutText("</table></center><p>\n");
        OutputSearchDebugInfo();
        if (req->flushToServer) OutFlush();
    }

    if (AnalysisThreadCount(req) > 1) SortListsAhead(req, &state);
    DisplayHeader(req, state.hits, state.bytes);
    if (LogSourceLogsInRange()) {
        OutputJumpBar(req);
        if (req->requests.enabled)
            DisplayListSection(req, ListSectionId::kUrls, ListOf(&state, ListKind::Urls),
                               &req->requests, state.requestHits);
        if (req->referrers.enabled)
            DisplayListSection(req, ListSectionId::kReferrers, ListOf(&state, ListKind::Referrers),
                               &req->referrers, state.referrerHits);
        WriteSearchSection(req);
        if (req->browsers.enabled) {
            SetBrowserHits(state.browserHits);
            DisplayListSection(req, ListSectionId::kBrowsers, ListOf(&state, ListKind::Browsers),
                               &req->browsers, state.browserHits);
        }
        if (req->badUrls.enabled)
            DisplayListSection(req, ListSectionId::kBadUrls, ListOf(&state, ListKind::BadUrls),
                               &req->badUrls, state.requestHits);
        if (req->badReferrers.enabled)
            DisplayListSection(req, ListSectionId::kBadReferrers,
                               ListOf(&state, ListKind::BadReferrers), &req->badReferrers,
                               state.requestHits);
        if (req->domains.enabled)
            DisplayListSection(req, ListSectionId::kDomains, ListOf(&state, ListKind::Domains),
                               &req->domains, state.domainHits);
        if (req->domainTypes.enabled)
            DisplayListSection(req, ListSectionId::kDomainTypes,
                               ListOf(&state, ListKind::DomainTypes), &req->domainTypes,
                               state.domainTypeHits);
        if (req->dailyTotals) DisplayDailyChart(req, &state);
        if (req->hitsPerDayOfWeek) DisplayWeekdayChart(req, &state);
        if (req->hitsPerHour) DisplayHourlyChart(req, &state);
    }
    PrintFooter(req, static_cast<int32_t>(time(nullptr) - started));
    // A report of a range that no log reaches is, for a cron job, a failed
    // report; the line is written while the log list still holds the dates.
    int status = 0;
    if (!LogSourceLogsInRange() && env->commandLine) {
        WriteNoLogsInRangeLine();
        status = kShellErrorStatus;
    }

    DestroyListRegistry();
    DestroyDNSCache();
    LogSourceUninit();
    ListsLeftForExit(state.lists, kListKinds);
    FreeDomainsNow();
    FreeFileTypesNow();
    free(state.dayCounts);
    return status;
}

// Sorts the large unordered lists of the tables to be written side by side
// on the run's threads, as far as each table shows them; the tables then
// find them in order. The lists are independent, and the order of such a
// list does not depend on when, how often or in how many parts it is
// sorted.
static void SortListsAhead(const ReportRequest* req, AnalysisState* state) {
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
    const int threads = AnalysisThreadCount(req);
    PartHelpers helpers(threads - 1, nullptr);
    RunParts(static_cast<int>(tables.size()), [&tables](int t) {
        const Table& table = tables[static_cast<size_t>(t)];
        CountItem** list = table.list;
        int64_t rows = TopNShownRows(*list, &table.limit);
        int parts = static_cast<int>((ListLength(*list) + kItemsPerPart - 1) / kItemsPerPart);
        *list = SortListHeadOnThreads(*list, rows, parts);
    });
}

// The rows each list's table shows, as SortListsAhead sorts them, in the
// order of a record's lists; null for a table that is off.
static void TableHeads(const ReportRequest* req, HeadRows (&rows)[kListKinds],
                       const HeadRows* (&heads)[kListKinds]) {
    for (int i = 0; i < kListKinds; i++) {
        const ReportSwitch& sw = SwitchOf(req, static_cast<ListKind>(i));
        rows[i] = HeadRows{sw.top, sw.topIsPercent};
        heads[i] = sw.enabled ? &rows[i] : nullptr;
    }
}

// The error line of a range outside every log: the first and the last day
// of the log list, so that the user sees which range to ask for; no days
// when no log has a date.
static void WriteNoLogsInRangeLine() {
    int32_t first = 0;
    int32_t last = 0;
    for (const LogSummaryItem* item = LogSourceLogList(); item != nullptr; item = item->next) {
        if (item->firstTime != 0 && (first == 0 || item->firstTime < first))
            first = item->firstTime;
        if (item->lastTime != 0 && (last == 0 || item->lastTime > last)) last = item->lastTime;
    }
    char cause[kErrorCauseSize] = "";
    if (first != 0 && last != 0) {
        const time_t firstT = first;
        const time_t lastT = last;
        struct tm firstTm;
        struct tm lastTm;
        if (localtime_r(&firstT, &firstTm) != nullptr && localtime_r(&lastT, &lastTm) != nullptr) {
            FormatText(cause, "logs cover %02d/%02d/%04d to %02d/%02d/%04d", firstTm.tm_mon + 1,
                       firstTm.tm_mday, firstTm.tm_year + 1900, lastTm.tm_mon + 1, lastTm.tm_mday,
                       lastTm.tm_year + 1900);
        }
    }
    WriteErrorLine(kNoLogFilesError, "No log files found containing date range specified", cause);
}

// A range end beyond the 32-bit time values is held at the nearest one, so
// that a range from 1900 or to 2040 still takes in every hit a log can
// carry instead of wrapping round to a window that holds none.
static int32_t RangeTime(time_t t) {
    if (t < static_cast<time_t>(INT32_MIN)) return INT32_MIN;
    if (t > static_cast<time_t>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(t);
}

// One counter for every calendar day from the start day to the day of the
// range's last second (held at the 32-bit end, so at most some 50,000).
static void AllocateDayCounts(AnalysisState* state) {
    time_t endTime = state->endTime;
    struct tm last;
    if (localtime_r(&endTime, &last) == nullptr) return;
    int64_t first = DayNumberOf(state->startDate);
    int64_t days = DayNumberOf(last) - first + 1;
    if (days <= 0 || days > INT32_MAX) return;
    state->firstDay = static_cast<int32_t>(first);
    state->dayCountsLen = static_cast<int32_t>(days);
    state->dayCounts =
        static_cast<int32_t*>(CheckedCalloc(static_cast<size_t>(days), sizeof(int32_t)));
}

// The memory counters are 64-bit; they go through the big-number form of
// FormatWithCommas so that none is cut at 32 bits.
static void FormatBigCount(char* out, int64_t value) {
    if (value < 0) value = 0;
    FormatWithCommas(out, 0, static_cast<uint32_t>(value / 1000000000),
                     static_cast<uint32_t>(value % 1000000000));
}

static void WriteMemoryRows(const ReportRequest* req) {
    char number[kCommasSize];
    OutText(
        "<tr><td colspan=6>&nbsp;</td></tr>\n<tr><td colspan=2 align=center><b>Memory "
        "Usage</b></td></tr>\n");
    OutF("<tr><td>Smart Memory: Enabled</td><td>%s<td></tr>\n", "True");
    OutF("<tr><td>Smart Memory: minimum list entries to keep</td><td>%d<td></tr>\n",
         static_cast<int>(req->smartMemoryKeepEntries));
    OutF("<tr><td>Smart Memory: size of memory to reclaim</td><td>%dK<td></tr>\n",
         static_cast<int>(req->smartMemoryReclaimSize));
    if (req->smartMemoryMaxMemoryToAllocate > 0)
        OutF("<tr><td>Smart Memory: maximum memory to allocate</td><td>%dK<td></tr>\n",
             static_cast<int>(req->smartMemoryMaxMemoryToAllocate));
    FormatBigCount(number, SmartMemoryCurrentBytes());
    OutF("<tr><td>Current Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryTotalBytesAllocated());
    OutF("<tr><td>Total Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryMaximumBytes());
    OutF("<tr><td>Maximum Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryTotalBytesFreed());
    OutF("<tr><td>Total Bytes Freed</td><td>%s</td></tr>\n", number);
    if (SmartMemoryTotalBytesAllocated() > 0) {
        SuperLong read = LogSourceGetTotalLogBytesRead();
        double logBytes = SuperLongToDouble(read.high, read.low);
        // A run that read no byte has no ratio worth printing; dividing would
        // print inf.
        double ratio =
            logBytes > 0 ? static_cast<double>(SmartMemoryTotalBytesAllocated()) * 100.0 / logBytes
                         : 0.0;
        OutF("<tr><td>Memory used to Log bytes read ratio:</td><td>%.2f%%</td></tr>\n", ratio);
    }
}

}  // namespace tw
