// The analysis driver: turns the hits of the requested range into counts and
// has the report body written, section by section, straight to the output
// stream.
#include "analysis/logs.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "analysis/charts.h"
#include "analysis/list.h"
#include "analysis/parallel.h"
#include "analysis/report.h"
#include "analysis/smart_memory.h"
#include "analysis/top_n.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/pattern.h"
#include "classify/truncate.h"
#include "common/number.h"
#include "common/output.h"
#include "common/progress.h"
#include "common/text.h"
#include "config/date.h"
#include "didudaze/didudaze.h"
#include "pages/error_page.h"
#include "pages/frame.h"
#include "pages/log_debug.h"
#include "search/phrases.h"
#include "search/search.h"
#include "search/search_report.h"

namespace tw {

// A space goes out after this many hits so that a web server with a time-out
// sees the run is alive.
static constexpr int32_t kKeepAliveHits = 1000;
static constexpr int kNoLogFilesError = 11;

static void WriteMemoryRows(const ReportRequest* req);
static int CountSlashes(const char* text);
static int32_t RangeTime(time_t t);

// A setting of zero or less means one thread per online processor. sysconf can return -1, so the
// result is raised to at least 1 before the cap at kMaxThreads.
int AnalysisThreadCount(const ReportRequest* req) {
    long n = req->threads;
    if (n <= 0) n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) n = 1;
    return n > kMaxThreads ? kMaxThreads : static_cast<int>(n);
}

// The counts of a run live in the AnalysisState local to do_bigass_analysis, so there is none of
// them to clear here, just what the report writers keep.
void ResetAnalysis() {
    ReportReset();
}

// Runs in a fixed order: range, log list, counting lists, look-up mode, reading, report, release.
// The header prints totals, so nothing of the report proper can be written before the reading is
// over; until then the output gets only keep-alive spaces and, in debug mode, the debugging table.
void do_bigass_analysis(ReportRequest* req, CgiEnvironment* env) {
    AnalysisState state;
    // Zeroing gives null list heads and zero counters, and leaves local at 0, which CountHit tests
    // to choose where browser brands are counted.
    memset(&state, 0, sizeof state);
    time_t started = time(nullptr);
    SetReportStartTime(started);

    int startMonth = 0, startDay = 0, startYear = 0, endMonth = 0, endDay = 0, endYear = 0;
    ParseDate(&startMonth, &startDay, &startYear, &endMonth, &endDay, &endYear, req);
    struct tm start = {};
    start.tm_mday = startDay;
    // struct tm counts months from 0 and years from 1900: 5 March 2024 becomes tm_mon 2 and
    // tm_year 124.
    start.tm_mon = startMonth - 1;
    start.tm_year = startYear - 1900;
    // -1 lets mktime work out whether daylight saving time applies on that day. A fixed 0 would
    // shift the start by an hour in summer wherever clocks change.
    start.tm_isdst = -1;
    state.startTime = RangeTime(mktime(&start));
    // Copied after the mktime call, which has by then normalised the fields and filled in tm_wday
    // and tm_yday.
    state.startDate = start;
    struct tm end = {};
    // The range includes its last second: the reading loop stops at a hit later than endTime, not
    // at one equal to it.
    end.tm_sec = 59;
    end.tm_min = 59;
    end.tm_hour = 23;
    end.tm_mday = endDay;
    end.tm_mon = endMonth - 1;
    end.tm_year = endYear - 1900;
    end.tm_isdst = -1;
    state.endTime = RangeTime(mktime(&end));

    DidudAze_Init(req, state.startTime, state.endTime);
    // ServerError does not come back from here, so the code below can count on at least one log
    // file having been found.
    if (DidudAze_LogFilesFound() == 0) ServerError(kNoLogFilesError, env, req);

    gListInfoClear();
    smart_memory_init(req);
    Search_Init();

    init_list(&state.urls, &state.urlsInfo, "Top URLs");
    init_list(&state.referrerList, &state.referrerInfo, "Top Referrers");
    init_list(&state.browserList, &state.browserInfo, "Browsers");
    init_list(&state.badUrlList, &state.badUrlInfo, "Bad URLs");
    init_list(&state.badReferrerList, &state.badReferrerInfo, "Bad Referrers");
    init_list(&state.domainList, &state.domainInfo, "Domains");
    init_list(&state.domainTypeList, &state.domainTypeInfo, "Domain Types");

    if (req->subdirs && req->findPattern) {
        size_t len = strlen(req->findPath);
        if (len == 0 || req->findPath[len - 1] != '*') {
            // Keeps room for the star and the terminator. A path that fills its field loses its
            // last character to the star.
            if (len >= sizeof req->findPath - 1) len = sizeof req->findPath - 2;
            req->findPath[len] = '*';
            req->findPath[len + 1] = '\0';
        }
    }
    // Measured after the star may have been added. CountHit uses this length just for plain paths,
    // which never get one.
    size_t findLen = strlen(req->findPath);

    // CountHit applies the file-type filter only when this is 1. The bad-URL, bad-referrer and
    // search reports do not set it, so a run with those alone counts hits of every type.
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

    // A filter made up of addresses can be decided without names, so mode 2 puts the look-up off
    // until a domain report needs it. Mode 1 has to look up first, because the filter may hold
    // names. This must be settled before CanReadInParallel, which tests the mode.
    if (req->dnsLookupEnabled == 0)
        state.dnsMode = 0;
    else if (IpAddrsOnly(req->filterDomains))
        state.dnsMode = 2;
    else
        state.dnsMode = 1;

    HitRecord hit;
    int32_t filesOpened = 0;
    int32_t lineCounter = 0;
    ProgressStart(env->commandLine);
    int threads = AnalysisThreadCount(req);
    if (CanReadInParallel(req, &state, threads)) {
        int32_t hitsRead = 0;
        ReadLogsInParallel(req, &state, findLen, threads, &hitsRead);
        // Nothing else is written while the logs are read, so the spaces
        // that a one-thread reading spreads over it can follow it instead.
        if (req->flushToServer) {
            // The loop below sends a space when its counter passes 1000, that is at every 1001st
            // hit, hence the + 1. For 5000 hits both ways give 4 spaces.
            for (int32_t i = 0; i < hitsRead / (kKeepAliveHits + 1); i++) {
                OutText(" ");
                OutFlush();
                fflush(nullptr);
            }
        }
    }
    // After a reading on threads the list is used up and this finds nothing.
    while (LogDebug_NextLogFile(DidudAze_DebugEnabled())) {
        filesOpened++;
        while (DidudAze_ParseNextLine(&hit)) {
            ProgressUpdate(filesOpened, DidudAze_GetTotalLogBytesRead(), state.hits);
            if (req->flushToServer) {
                // Counted before the range checks, so a long run of hits outside the range keeps
                // the connection alive too. The counter carries over from one file to the next.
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
    DidudAze_NextLogFile_Done();
    ProgressEnd();

    smart_memory_reading_done();
    // Closes the table opened before the reading, under the same condition. The memory rows have
    // to go out before the closing tag.
    if (req->debug) {
        if (req->smartMemoryEnabled) WriteMemoryRows(req);
        OutText("</table></center><p>\n");
        OutputSearchDebugInfo();
        if (req->flushToServer) OutFlush();
    }

    DisplayHeader(req, state.hits, state.bytes);
    // With no log in the range the report is just its header and foot.
    if (DidudAze_LogsInRange()) {
        OutputJumpBar(req);
        if (req->requests.enabled)
            DisplayListSection(req, ListSectionId::kUrls, &state.urls, &req->requests,
                               state.requestHits);
        if (req->referrers.enabled)
            DisplayListSection(req, ListSectionId::kReferrers, &state.referrerList, &req->referrers,
                               state.referrerHits);
        Search_Report(req);
        if (req->browsers.enabled) {
            SetBrowserHits(state.browserHits);
            DisplayListSection(req, ListSectionId::kBrowsers, &state.browserList, &req->browsers,
                               state.browserHits);
        }
        // The percentage base is all requests, not the 404 hits, so a row shows what share of the
        // traffic went to that bad URL.
        if (req->badUrls.enabled)
            DisplayListSection(req, ListSectionId::kBadUrls, &state.badUrlList, &req->badUrls,
                               state.requestHits);
        if (req->badReferrers.enabled)
            DisplayListSection(req, ListSectionId::kBadReferrers, &state.badReferrerList,
                               &req->badReferrers, state.requestHits);
        if (req->domains.enabled)
            DisplayListSection(req, ListSectionId::kDomains, &state.domainList, &req->domains,
                               state.domainHits);
        if (req->domainTypes.enabled)
            DisplayListSection(req, ListSectionId::kDomainTypes, &state.domainTypeList,
                               &req->domainTypes, state.domainTypeHits);
        if (req->dailyTotals) DisplayDailyChart(req, &state);
        if (req->hitsPerDayOfWeek) DisplayWeekdayChart(req, &state);
        if (req->hitsPerHour) DisplayHourlyChart(req, &state);
    }
    PrintFooter(req, static_cast<int32_t>(time(nullptr) - started));

    // Release starts here, after the last section: the writers above still read the lists and
    // their infos.
    destroyListInfo();
    DestroyDNSCache();
    DidudAze_Uninit();
    destroy(state.badUrlList);
    destroy(state.badReferrerList);
    destroy(state.browserList);
    destroy(state.domainList);
    destroy(state.domainTypeList);
    destroy(state.referrerList);
    destroy(state.urls);
    FreeDomainsNow();
    FreeFileTypesNow();
}

// One hit already known to lie in the range: the filters, then every counter
// and list it belongs to.
void CountHit(const ReportRequest* req, AnalysisState* state, HitRecord* hit, size_t findLen) {
    // An empty setting means no filter. With one set, a hit that carries no realm is dropped, and
    // the user test below works the same way.
    if (req->authRealm[0] != '\0' &&
        (hit->realm == nullptr || !EqualNoCase(hit->realm, req->authRealm)))
        return;
    if (req->authUser[0] != '\0' &&
        (hit->user == nullptr || !EqualNoCase(hit->user, req->authUser)))
        return;
    if (!NotFilteredDomain(req, hit->host)) return;

    char url[kFieldSize];
    CopyText(url, hit->url);
    // Cutting the URL to the length of the path turns the equality test below into a prefix test:
    // with "/docs/" the URL "/docs/a.html" is cut to "/docs/" and matches. A shorter URL stays as
    // it is.
    if (req->subdirs && !req->findPattern && findLen < sizeof url) url[findLen] = '\0';
    if (!req->showQuery) TruncateCGI(url);
    // super_wildmat and super_wildmati return 0 for a match, as strcmp does for equal texts, while
    // EqualNoCase returns nonzero; hence the comparison with 0 in three of the four cases.
    int matched;
    if (req->findCaseSensitive)
        matched = req->findPattern ? super_wildmat(req->findPath, url) == 0
                                   : strcmp(url, req->findPath) == 0;
    else
        matched = req->findPattern ? super_wildmati(req->findPath, url) == 0
                                   : EqualNoCase(url, req->findPath);
    if (!matched) return;

    // A hit of an unwanted type is not dropped at once: it can still enter the 404 lists and the
    // search counts. The totals and the other lists below ask for this flag.
    int fileTypeOk = 1;
    // Without a file-type filter every type passes, so the type is not cut.
    if (state->generalReports && req->filterFileTypes[0] != '\0') {
        char fileType[kFieldSize];
        CopyText(fileType, hit->url);
        TruncateFileType(fileType);
        fileTypeOk = NotFilteredFileType(req, fileType) ? 1 : 0;
    }

    // The host goes through the domain reductions in a buffer of our own, so
    // that neither the line buffer nor a looked-up name is changed.
    char host[kFieldSize];
    // Without a host the buffer stays unset, so each later use of it has to test hasHost first.
    int hasHost = hit->host != nullptr ? 1 : 0;
    if (hasHost) CopyText(host, hit->host);
    char* name = nullptr;

    if (fileTypeOk && state->dnsMode == 1 && hasHost) {
        name = GetHostFromIP(host);
        if (name != nullptr) {
            CopyText(host, name);
            // The filter has seen only the host as logged, so it is asked again with the name
            // found. This comes before any counter is touched, so a hit refused here leaves no
            // trace; the name is ours to free.
            if (!NotFilteredDomain(req, name)) {
                free(name);
                return;
            }
        }
    }

    if (fileTypeOk) {
        state->hits++;
        state->bytes = SuperLongAdd(state->bytes, hit->bytes);
    }

    if (hit->status == 404) {
        if (req->badUrls.enabled)
            add_item(&state->badUrlList, state->badUrlInfo, hit->url,
                     req->badUrlReferrers ? hit->referrer : nullptr, nullptr, 0);
        if (req->badReferrers.enabled && hit->referrer != nullptr)
            add_item(&state->badReferrerList, state->badReferrerInfo, hit->referrer, nullptr,
                     nullptr, 0);
    }

    if (fileTypeOk && req->browsers.enabled && hit->agent != nullptr) {
        if (state->local)
            CountBrowserBrandsInto(hit->agent, &state->msieCount, &state->navCount);
        else
            CountBrowserBrands(hit->agent);
        add_item(&state->browserList, state->browserInfo, hit->agent, nullptr, nullptr, 0);
        state->browserHits++;
    }

    // By now the filters have passed the hit, so no look-up is spent on one that is dropped. Mode
    // 1 cannot have run as well, so name is still null and nothing is overwritten.
    if (fileTypeOk && state->dnsMode == 2 && (req->domains.enabled || req->domainTypes.enabled) &&
        hasHost && IsIpAddr(host)) {
        name = GetHostFromIP(host);
        if (name != nullptr) CopyText(host, name);
    }

    if (fileTypeOk && req->domains.enabled && hasHost) {
        if (IPaddress(host)) {
            TruncateIP(host);
        } else {
            char* lsd = TruncateLSD(host);
            // The reduced name may lie inside host itself, so the ranges can overlap and need
            // memmove; + 1 takes the terminator along.
            if (lsd != nullptr && lsd != host) memmove(host, lsd, strlen(lsd) + 1);
        }
        add_item(&state->domainList, state->domainInfo, host, nullptr, nullptr, 0);
        state->domainHits++;
    }

    if (fileTypeOk && req->domainTypes.enabled && hasHost) {
        // Cuts the same buffer further, so it has to follow the domain list, which needs the
        // longer text.
        TruncateDomain(host, 1);
        checkIP(host, sizeof host);
        // Ignoring case: the report prints a type through the networks
        // look-up, which reads "com" and "COM" alike, so an exact list would
        // show one type in two rows with its hits split between them.
        add_item(&state->domainTypeList, state->domainTypeInfo, host, nullptr, nullptr, 1);
        state->domainTypeHits++;
    }

    if (fileTypeOk) {
        const struct tm* tm = &hit->tm;
        // The bounds protect the array, and a day outside them is left out of the total too, so
        // dailyHits stays the sum of dayCounts. The weekday and hour counts keep the same rule.
        if (req->dailyTotals && tm->tm_yday >= 0 && tm->tm_yday < kDaysInYear) {
            state->dayCounts[tm->tm_yday]++;
            state->dailyHits++;
        }
        if (req->hitsPerDayOfWeek && tm->tm_wday >= 0 && tm->tm_wday < kDaysInWeek) {
            state->weekdayCounts[tm->tm_wday]++;
            state->weekdayHits++;
        }
        if (req->hitsPerHour && tm->tm_hour >= 0 && tm->tm_hour < kHoursInDay) {
            state->hourCounts[tm->tm_hour]++;
            state->hourlyHits++;
        }
    }

    if (hit->referrer != nullptr &&
        (req->search.enabled || (req->referrers.enabled && fileTypeOk)) &&
        (!req->filterReferrers || NotFilteredDomain(req, hit->referrer))) {
        if (req->search.enabled && strchr(hit->referrer, '?') != nullptr) {
            char copy[kFieldSize];
            CopyText(copy, hit->referrer);
            if (CountSlashes(copy) >= 3) CountSearchHitsInto(copy, state->search);
        }
        if (req->referrers.enabled && fileTypeOk) {
            add_item(&state->referrerList, state->referrerInfo, hit->referrer, nullptr, nullptr, 1);
            state->referrerHits++;
        }
    }

    if (fileTypeOk && (req->requests.enabled || req->badUrls.enabled)) {
        if (req->requests.enabled) {
            // Copied afresh because url may have been cut to the search path above; listing that
            // would put all hits below "/docs/" in one row.
            CopyText(url, hit->url);
            if (!req->showQuery) TruncateCGI(url);
            add_item(&state->urls, state->urlsInfo, url, nullptr, nullptr, UrlListNoCase(req));
        }
        // Counted for either report, since the bad-URL table takes its percentages from this total
        // even when the URL table is off.
        state->requestHits++;
    }

    // name is null when nothing was looked up or found, and free then does nothing.
    free(name);
}

// A range end beyond the 32-bit time values is held at the nearest one, so
// that a range from 1900 or to 2040 still takes in every hit a log can
// carry instead of wrapping round to a window that holds none.
static int32_t RangeTime(time_t t) {
    if (t < static_cast<time_t>(INT32_MIN)) return INT32_MIN;
    if (t > static_cast<time_t>(INT32_MAX)) return INT32_MAX;
    // Reached only by values that fit. Without the tests above, 2208988800, the start of 2040 in
    // UTC, would wrap to -2085978496, a time before 1970.
    return static_cast<int32_t>(t);
}

static int CountSlashes(const char* text) {
    int n = 0;
    for (const char* p = text; *p != '\0'; p++)
        if (*p == '/') n++;
    return n;
}

// The memory counters are 64-bit; they go through the big-number form of
// FormatWithCommas so that none is cut at 32 bits.
static void FormatBigCount(char* out, int64_t value) {
    if (value < 0) value = 0;
    // The count of 0 selects the billions form: 5123456789 goes in as 5 and 123456789.
    FormatWithCommas(out, 0, static_cast<uint32_t>(value / 1000000000),
                     static_cast<uint32_t>(value % 1000000000));
}

// Writes rows only and relies on the caller's open table. It is called just when smart memory is
// on, which is why the first row can print a fixed "True".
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
    FormatBigCount(number, gSM_CurrentBytesAllocated());
    OutF("<tr><td>Current Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, gSM_TotalBytesAllocated());
    OutF("<tr><td>Total Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, gSM_MaximumBytesAllocated());
    OutF("<tr><td>Maximum Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, gSM_TotalBytesFreed());
    OutF("<tr><td>Total Bytes Freed</td><td>%s</td></tr>\n", number);
    if (gSM_TotalBytesAllocated() > 0) {
        SuperLong read = DidudAze_GetTotalLogBytesRead();
        // The byte total comes in two parts, billions and units, and is joined as a double for the
        // division. 2 MB allocated over 8 MB of logs prints 25.00%.
        double logBytes = SuperLongToDouble(read.high, read.low);
        // A run that read no byte has no ratio worth printing; dividing would
        // print inf.
        double ratio =
            logBytes > 0 ? static_cast<double>(gSM_TotalBytesAllocated()) * 100.0 / logBytes : 0.0;
        OutF("<tr><td>Memory used to Log bytes read ratio:</td><td>%.2f%%</td></tr>\n", ratio);
    }
}

}  // namespace tw
