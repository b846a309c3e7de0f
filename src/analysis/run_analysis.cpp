// The analysis driver: turns the hits of the requested range into the
// counts of one run, step by step; the report writer reads them after.
#include "analysis/run_analysis.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "analysis/address_tally.h"
#include "analysis/count_hit.h"
#include "analysis/country_tally.h"
#include "analysis/list.h"
#include "analysis/parallel.h"
#include "analysis/run_analysis_for_tests.h"
#include "analysis/smart_memory.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "common/alloc.h"
#include "common/bump_pool.h"
#include "common/civil_day.h"
#include "common/output.h"
#include "common/progress.h"
#include "common/text.h"
#include "config/request_checks.h"
#include "logsource/log_list.h"
#include "logsource/log_list_after_reading.h"
#include "logsource/log_source.h"
#include "pages/error_page.h"
#include "pages/log_debug.h"
#include "pages/shell_error.h"
#include "pages/skipped_logs.h"
#include "search/search.h"

namespace tw {

// A space goes out after this many hits so that a web server with a time-out
// sees the run is alive.
static constexpr int32_t kKeepAliveHits = 1000;
static constexpr int kNoLogFilesError = 11;

static void SetRange(const ReportRequest* req, AnalysisState* state);
static int32_t RangeTime(time_t t);
static void AllocateDayCounts(AnalysisState* state);
static void PrepareCounting(const ReportRequest* req, AnalysisState* state);
static size_t CompleteFindPath(ReportRequest* req);
static void ReadOnThreads(const ReportRequest* req, LogSource* source, AnalysisState* state,
                          size_t findLen, int threads);
static void ReadOnThisThread(const ReportRequest* req, LogSource* source, AnalysisState* state,
                             size_t findLen);
static void WriteKeepAliveSpace();
static void TableHeads(const ReportRequest* req, HeadRows (&rows)[kListKinds],
                       const HeadRows* (&heads)[kListKinds]);
static void WriteNoLogsInRangeLine(const LogSource* source);
static const SkippedLog* SkippedAfter(const SkippedLog* list, int count);

// Process-wide, as the tests that set it are; only tests set it.
static void (*gAfterListingHook)(void* data) = nullptr;
static void* gAfterListingData = nullptr;

void SetAfterListingHookForTests(void (*hook)(void* data), void* data) {
    gAfterListingHook = hook;
    gAfterListingData = data;
}
static void ResolveRunCountries(const ReportRequest* req, const CgiEnvironment* env,
                                AnalysisState* state);

int AnalysisThreadCount(const ReportRequest* req) {
    long n = req->threads;
    if (n <= 0) n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) n = 1;
    return n > kMaxThreads ? kMaxThreads : static_cast<int>(n);
}

void ResetAnalysis() {
    SetAfterListingHookForTests(nullptr, nullptr);
    ReleaseListsLeftForExit();
    // The threads' items are in lists no longer: their pool goes last.
    BumpPoolReleaseAll();
}

void RunAnalysis(ReportRequest* req, CgiEnvironment* env, AnalysisRun* run) {
    memset(run, 0, sizeof *run);
    run->started = time(nullptr);
    run->threads = AnalysisThreadCount(req);
    AnalysisState* state = &run->state;
    SetRange(req, state);
    run->source = LogSourceCreate(&req->logSource, req->debug);
    LogSource* source = run->source;
    LogSourceInit(source, req, state->startTime, state->endTime);
    run->logsNotRead = ReportSkippedLogs(req, env, LogSourceSkippedLogs(source));
    const char* summaryPath = nullptr;
    const int summaryErr = LogSourceSummaryWriteError(source, &summaryPath);
    ReportSummaryNotWritten(req, env, summaryPath, summaryErr);
    if (LogSourceLogFilesFound(source) == 0) ServerError(kNoLogFilesError, env, req);
    PrepareCounting(req, state);
    size_t findLen = CompleteFindPath(req);
    if (req->debug) {
        OutText("<center><table border=1 cellspacing=0>\n");
        OutText(
            "<tr><td colspan=6 align=center><font size=\"+1\"><b>Debugging "
            "Information</b></font></td></tr>\n");
    }
    if (gAfterListingHook != nullptr) gAfterListingHook(gAfterListingData);
    ProgressStart(env->commandLine);
    if (CanReadInParallel(req, state, run->threads))
        ReadOnThreads(req, source, state, findLen, run->threads);
    // After a reading on threads the list is used up and this finds nothing.
    ReadOnThisThread(req, source, state, findLen);
    ProgressEnd();
    // Logs gone between the listing and their reading join those named.
    run->logsNotRead +=
        ReportSkippedLogs(req, env, SkippedAfter(LogSourceSkippedLogs(source), run->logsNotRead));
    SmartMemoryReadingDone();
    // Only the reading knows which logs it read whole, and the last dates
    // of compressed logs first met in this run.
    const int afterErr = LogSourceFinishReading(source, &summaryPath);
    ReportSummaryNotWritten(req, env, summaryPath, afterErr);
    run->logsNotRead += ReportSkippedLogs(req, env, LogSourceReadFaults(source));
    ResolveRunCountries(req, env, state);
    run->logsInRange = LogSourceLogsInRange(source);
    run->logBytesRead = LogSourceGetTotalLogBytesRead(source);
    ReportSkippedLongLines(req, env, LogSourceLongLinesSkipped(source));
}

int EndAnalysis(const CgiEnvironment* env, AnalysisRun* run) {
    // A report of a range that no log reaches is, for a cron job, a failed
    // report; the line is written while the log list still holds the dates.
    int status = 0;
    if (!run->logsInRange && env->commandLine) {
        WriteNoLogsInRangeLine(run->source);
        status = kShellErrorStatus;
    }

    DestroyListRegistry();
    DestroyDNSCache();
    LogSourceDestroy(run->source);
    run->source = nullptr;
    ListsLeftForExit(run->state.lists, kListKinds);
    FreeDomainsNow();
    FreeFileTypesNow();
    FreeSectionCounters(&run->state);
    return status;
}

// The range's first and last second from the request's dates, and a
// counter per day of it when the daily chart is on.
static void SetRange(const ReportRequest* req, AnalysisState* state) {
    int startMonth = 0, startDay = 0, startYear = 0, endMonth = 0, endDay = 0, endYear = 0;
    ParseDate(&startMonth, &startDay, &startYear, &endMonth, &endDay, &endYear, req);
    struct tm start = {};
    start.tm_mday = startDay;
    start.tm_mon = startMonth - 1;
    start.tm_year = startYear - 1900;
    start.tm_isdst = -1;
    state->startTime = RangeTime(mktime(&start));
    state->startDate = start;
    struct tm end = {};
    end.tm_sec = 59;
    end.tm_min = 59;
    end.tm_hour = 23;
    end.tm_mday = endDay;
    end.tm_mon = endMonth - 1;
    end.tm_year = endYear - 1900;
    end.tm_isdst = -1;
    state->endTime = RangeTime(mktime(&end));
    if (req->dailyTotals) AllocateDayCounts(state);
}

// The run's lists, the memory accounting and the search engines set up
// empty, and the settings that every hit asks about decided once.
static void PrepareCounting(const ReportRequest* req, AnalysisState* state) {
    ClearListRegistry();
    SmartMemoryInit(req);
    SearchInit();
    InitGlobalLists(state);
    state->generalReports =
        (req->requests.enabled || req->referrers.enabled || req->browsers.enabled ||
         req->domains.enabled || req->domainTypes.enabled || req->dailyTotals ||
         req->hitsPerDayOfWeek || req->hitsPerHour)
            ? 1
            : 0;
    if (req->dnsLookupEnabled == 0)
        state->dnsMode = DnsMode::kOff;
    else if (IpAddrsOnly(req->filterDomains))
        state->dnsMode = DnsMode::kDomainListsOnly;
    else
        state->dnsMode = DnsMode::kEveryHit;
    InitAgentCounting(req, state);
    InitVisitorCounting(req, state);
    InitVhostCounting(req, state);
}

// A pattern that takes in the subdirectories ends in '*' (added when it does
// not, cut to make room); returns the find path's length.
static size_t CompleteFindPath(ReportRequest* req) {
    if (req->subdirs && req->findPattern) {
        size_t len = strlen(req->findPath);
        if (len == 0 || req->findPath[len - 1] != '*') {
            if (len >= sizeof req->findPath - 1) len = sizeof req->findPath - 2;
            req->findPath[len] = '*';
            req->findPath[len + 1] = '\0';
        }
    }
    return strlen(req->findPath);
}

// The reading on several threads, which uses the log list up.
static void ReadOnThreads(const ReportRequest* req, LogSource* source, AnalysisState* state,
                          size_t findLen, int threads) {
    int32_t hitsRead = 0;
    HeadRows rows[kListKinds];
    const HeadRows* heads[kListKinds];
    TableHeads(req, rows, heads);
    ReadLogsInParallel(req, source, state, findLen, threads, &hitsRead, heads);
    // Nothing else is written while the logs are read, so the spaces
    // that a one-thread reading spreads over it can follow it instead.
    if (req->flushToServer) {
        for (int32_t i = 0; i < hitsRead / (kKeepAliveHits + 1); i++) WriteKeepAliveSpace();
    }
}

// The reading of what is left of the log list on this thread, file by file
// in list order.
static void ReadOnThisThread(const ReportRequest* req, LogSource* source, AnalysisState* state,
                             size_t findLen) {
    HitRecord hit;
    int32_t filesOpened = 0;
    int32_t lineCounter = 0;
    while (LogDebugNextLogFile(source, req->debug)) {
        filesOpened++;
        while (LogSourceParseNextLine(source, &hit)) {
            ProgressUpdate(filesOpened, LogSourceGetTotalLogBytesRead(source), state->hits);
            if (req->flushToServer) {
                lineCounter++;
                if (lineCounter > kKeepAliveHits) {
                    WriteKeepAliveSpace();
                    lineCounter = 0;
                }
            }
            if (hit.time < state->startTime) continue;
            // A log is written in about time order: nothing a day past the
            // range's end can be followed by a hit inside it.
            if (hit.time > state->endTime) {
                if (EndsReading(hit.time, state->endTime)) break;
                continue;
            }
            CountHit(req, state, &hit, findLen);
        }
    }
    LogSourceNextLogFileDone(source);
}

static void WriteKeepAliveSpace() {
    OutText(" ");
    OutFlush();
    fflush(nullptr);
}

// The rows each list's table shows, as the page writer sorts them ahead, by
// ListIndex; null for a table that is off.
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
static void WriteNoLogsInRangeLine(const LogSource* source) {
    int32_t first = 0;
    int32_t last = 0;
    for (const LogSummaryItem* item = LogSourceLogList(source); item != nullptr;
         item = item->next) {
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

// The countries of the addresses counted, from the database opened now,
// once; a database that cannot be read is named for the administrator, and
// the section says so.
static void ResolveRunCountries(const ReportRequest* req, const CgiEnvironment* env,
                                AnalysisState* state) {
    if (state->addresses == nullptr) return;
    state->countries = ResolveCountries(req->countryDatabase, state->addresses);
    FreeAddressTally(state->addresses);
    state->addresses = nullptr;
    if (state->countries->state == CountryDbState::kUnreadable)
        ReportCountryDbUnread(req, env, req->countryDatabase, state->countries->reason);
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
    state->dayBytes =
        static_cast<int64_t*>(CheckedCalloc(static_cast<size_t>(days), sizeof(int64_t)));
}

// The skipped logs after the first count of list; null when none.
static const SkippedLog* SkippedAfter(const SkippedLog* list, int count) {
    for (int i = 0; i < count && list != nullptr; i++) list = list->next;
    return list;
}

}  // namespace tw
