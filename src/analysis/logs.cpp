// The analysis driver: turns the hits of the requested range into counts and
// writes the report body, section by section, straight to the output stream.
#include "analysis/logs.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/network.h"
#include "classify/pattern.h"
#include "classify/truncate.h"
#include "common/output.h"
#include "common/progress.h"
#include "common/text.h"
#include "config/date.h"
#include "didudaze/didudaze.h"
#include "pages/log_debug.h"
#include "pages/tw_io.h"
#include "search/search.h"

namespace tw {

// A space goes out after this many hits so that a web server with a time-out
// sees the run is alive.
static constexpr int32_t kKeepAliveHits = 1000;
static constexpr int kBarWidth = 300;
static constexpr int kNoLogFilesError = 11;
static constexpr int kDateRangeSize = 20;
static constexpr int kReportDateSize = 100;
// A site address followed by an item, for the links of the URL tables.
static constexpr int kLinkSize = 2 * kFieldSize;

static const char* const kWeekdayNames[kDaysInWeek] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
static const char* const kWeekdayShort[kDaysInWeek] = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// The fixed texts of one top-N section.
struct ListSection {
    const char* anchor;
    const char* color;
    const char* title;
    const char* description;
    const char* noun;
    const char* kind;
};

static const ListSection kUrlSection = {
    "urls",
    "#FFDD00",
    "Top URLs Requested",
    "This report shows the most-requested pages for the days analyzed.",
    "URLs",
    "requests"};
static const ListSection kReferrerSection = {
    "referrers",
    "#00E8E8",
    "Top Referrers To Your Site",
    "This report shows the pages that visitors to your site came from.",
    "referrers",
    "referrals"};
static const ListSection kBrowserSection = {
    "browsers",
    "#00A0A0",
    "Most Common Browsers",
    "This report shows which browsers are being used to view your site.",
    "browsers",
    "browser"};
static const ListSection kBadUrlSection = {
    "badurls",
    "#D00000",
    "Bad URLs",
    "This report lists the requests that generated <i>404 Not Found</i> error messages "
    "(because the requested files didn't exist).",
    " bad URLs",
    "requests"};
static const ListSection kBadReferrerSection = {
    "badreferrers",
    "#C048A8",
    "Bad Referrers",
    "This report lists pages with invalid links to your site. Click on each link to visit the "
    "page to look for the invalid link.",
    " bad referrers",
    "referrals"};
static const ListSection kDomainSection = {
    "domains",
    "#A0A048",
    "User Domain Analysis",
    "This report shows the domain of users viewing your site.",
    "domains",
    ""};
static const ListSection kDomainTypeSection = {
    "networks",
    "#3399CC",
    "Types Of Domains",
    "This report shows the most common country or institution type of the users viewing your "
    "site.  (This is the top-level domain of the user.)",
    "origins",
    "network"};

// The fixed texts of one time chart.
struct ChartSection {
    const char* anchor;
    const char* color;
    const char* title;
    const char* description;
};

static const ChartSection kDailyChart = {
    "daily", "#CC9966", "Daily Totals",
    "This report shows how many hits your site received on each day."};
static const ChartSection kWeekdayChart = {
    "weekly", "#FFCC99", "Hits Per Day of Week",
    "This report shows how hits to your site are distributed throughout the week."};
static const ChartSection kHourlyChart = {
    "hourly", "#CC6666", "Hits Per Hour",
    "This report shows how hits to your site are distributed throughout the day."};

static int32_t gHits_Browsers = 0;
static int32_t mLineCounter = 0;
static time_t ReportStartTime = 0;
static int32_t ReportElapsedTime = 0;
// One analysis per call; kept out of the stack for its 1.6 KB of counters.
static AnalysisState mState;

static void WriteListSection(const ReportRequest* req, const ListSection* section, CountItem** list,
                             const ReportSwitch* sw, int32_t total);
static void WriteChart(const ReportRequest* req, const ChartSection* chart, const int32_t* counts,
                       int rows, int32_t total, int kind, const AnalysisState* state);
static void WriteChartFrame(const ChartSection* chart);
static void WriteLink(const char* target, const char* text);
static void FormatRangeDate(char* out, size_t size, const char* date, int dateFormat);
static void WriteMemoryRows(const ReportRequest* req);
static void CountHit(ReportRequest* req, AnalysisState* state, HitRecord* hit, size_t findLen);
static void EndSection(const ReportRequest* req);
static int CountSlashes(const char* text);
static int32_t RangeTime(time_t t);

void ResetAnalysis() {
    gHits_Browsers = 0;
    mLineCounter = 0;
    ReportStartTime = 0;
    ReportElapsedTime = 0;
    memset(&mState, 0, sizeof mState);
}

void SetBrowserHits(int32_t browserHits) {
    gHits_Browsers = browserHits;
}

void do_bigass_analysis(ReportRequest* req, CgiEnvironment* env) {
    AnalysisState& state = mState;
    memset(&state, 0, sizeof state);
    ReportStartTime = time(nullptr);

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

    DidudAze_Init(req, state.startTime, state.endTime);
    if (DidudAze_LogFilesFound() == 0) ServerError(kNoLogFilesError, env, req);

    gListInfoClear();
    smart_memory_init(req);
    DNSLookup_Init();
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
        state.dnsMode = 0;
    else if (IpAddrsOnly(req->filterDomains))
        state.dnsMode = 2;
    else
        state.dnsMode = 1;

    HitRecord hit;
    int32_t filesOpened = 0;
    ProgressStart(env->commandLine);
    while (LogDebug_NextLogFile(DidudAze_DebugEnabled())) {
        filesOpened++;
        while (DidudAze_ParseNextLine(&hit)) {
            ProgressUpdate(filesOpened, DidudAze_GetTotalLogBytesRead(), state.hits);
            if (req->flushToServer) {
                mLineCounter++;
                if (mLineCounter > kKeepAliveHits) {
                    OutText(" ");
                    OutFlush();
                    fflush(nullptr);
                    mLineCounter = 0;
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
    if (req->debug) {
        if (req->smartMemoryEnabled) WriteMemoryRows(req);
        OutText("</table></center><p>\n");
        OutputSearchDebugInfo();
        if (req->flushToServer) OutFlush();
    }

    DisplayHeader(req, state.hits, state.bytes);
    if (DidudAze_LogsInRange()) {
        OutputJumpBar(req);
        if (req->requests.enabled)
            WriteListSection(req, &kUrlSection, &state.urls, &req->requests, state.requestHits);
        if (req->referrers.enabled)
            WriteListSection(req, &kReferrerSection, &state.referrerList, &req->referrers,
                             state.referrerHits);
        Search_Report(req);
        if (req->browsers.enabled) {
            gHits_Browsers = state.browserHits;
            WriteListSection(req, &kBrowserSection, &state.browserList, &req->browsers,
                             state.browserHits);
        }
        if (req->badUrls.enabled)
            WriteListSection(req, &kBadUrlSection, &state.badUrlList, &req->badUrls,
                             state.requestHits);
        if (req->badReferrers.enabled)
            WriteListSection(req, &kBadReferrerSection, &state.badReferrerList, &req->badReferrers,
                             state.requestHits);
        if (req->domains.enabled)
            WriteListSection(req, &kDomainSection, &state.domainList, &req->domains,
                             state.domainHits);
        if (req->domainTypes.enabled)
            WriteListSection(req, &kDomainTypeSection, &state.domainTypeList, &req->domainTypes,
                             state.domainTypeHits);
        if (req->dailyTotals) DisplayDailyChart(req, &state);
        if (req->hitsPerDayOfWeek) DisplayWeekdayChart(req, &state);
        if (req->hitsPerHour) DisplayHourlyChart(req, &state);
    }
    ReportElapsedTime = static_cast<int32_t>(time(nullptr) - ReportStartTime);
    PrintFooter(req, ReportElapsedTime);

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
    memset(&state, 0, sizeof state);
    FreeDomainsNow();
    FreeFileTypesNow();
}

// One hit already known to lie in the range: the filters, then every counter
// and list it belongs to.
static void CountHit(ReportRequest* req, AnalysisState* state, HitRecord* hit, size_t findLen) {
    if (req->authRealm[0] != '\0' &&
        (hit->realm == nullptr || !EqualNoCase(hit->realm, req->authRealm)))
        return;
    if (req->authUser[0] != '\0' &&
        (hit->user == nullptr || !EqualNoCase(hit->user, req->authUser)))
        return;
    if (!NotFilteredDomain(req, hit->host)) return;

    char url[kFieldSize];
    CopyText(url, hit->url);
    if (req->subdirs && !req->findPattern && findLen < sizeof url) url[findLen] = '\0';
    if (!req->showQuery) TruncateCGI(url);
    int matched;
    if (req->findCaseSensitive)
        matched = req->findPattern ? super_wildmat(req->findPath, url) == 0
                                   : strcmp(url, req->findPath) == 0;
    else
        matched = req->findPattern ? super_wildmati(req->findPath, url) == 0
                                   : EqualNoCase(url, req->findPath);
    if (!matched) return;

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
    int hasHost = hit->host != nullptr ? 1 : 0;
    if (hasHost) CopyText(host, hit->host);
    char* name = nullptr;

    if (fileTypeOk && state->dnsMode == 1 && hasHost) {
        name = GetHostFromIP(host);
        if (name != nullptr) {
            CopyText(host, name);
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
        CountBrowserBrands(hit->agent);
        add_item(&state->browserList, state->browserInfo, hit->agent, nullptr, nullptr, 0);
        state->browserHits++;
    }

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
            if (lsd != nullptr && lsd != host) memmove(host, lsd, strlen(lsd) + 1);
        }
        add_item(&state->domainList, state->domainInfo, host, nullptr, nullptr, 0);
        state->domainHits++;
    }

    if (fileTypeOk && req->domainTypes.enabled && hasHost) {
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
            if (CountSlashes(copy) >= 3) CountSearchHits(copy);
        }
        if (req->referrers.enabled && fileTypeOk) {
            add_item(&state->referrerList, state->referrerInfo, hit->referrer, nullptr, nullptr, 1);
            state->referrerHits++;
        }
    }

    if (fileTypeOk && (req->requests.enabled || req->badUrls.enabled)) {
        if (req->requests.enabled) {
            CopyText(url, hit->url);
            if (!req->showQuery) TruncateCGI(url);
            add_item(&state->urls, state->urlsInfo, url, nullptr, nullptr,
                     req->findCaseSensitive ? 0 : 1);
        }
        state->requestHits++;
    }

    free(name);
}

// A range end beyond the 32-bit time values is held at the nearest one, so
// that a range from 1900 or to 2040 still takes in every hit a log can
// carry instead of wrapping round to a window that holds none.
static int32_t RangeTime(time_t t) {
    if (t < static_cast<time_t>(INT32_MIN)) return INT32_MIN;
    if (t > static_cast<time_t>(INT32_MAX)) return INT32_MAX;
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
        double logBytes = SuperLongToDouble(read.high, read.low);
        // A run that read no byte has no ratio worth printing; dividing would
        // print inf.
        double ratio =
            logBytes > 0 ? static_cast<double>(gSM_TotalBytesAllocated()) * 100.0 / logBytes : 0.0;
        OutF("<tr><td>Memory used to Log bytes read ratio:</td><td>%.2f%%</td></tr>\n", ratio);
    }
}

static void EndSection(const ReportRequest* req) {
    OutText("</table></center><p>");
    OutputJumpBar(req);
    if (req->flushToServer) OutFlush();
}

static void WriteListSection(const ReportRequest* req, const ListSection* section, CountItem** list,
                             const ReportSwitch* sw, int32_t total) {
    int32_t distinct = list_length(*list);
    OutF("\n<p><a name=\"%s\"></a><hr noshade><p>\n", section->anchor);
    OutText("<center><table border=1 width=\"80%\" cellspacing=0>\n");
    OutText("<tr>\n");
    OutF("<td colspan=3 bgcolor=\"%s\" align=\"center\"><font size=\"+1\"><b>%s</b></font></td>\n",
         section->color, section->title);
    OutText("</tr>\n");
    OutText("<tr>\n");
    OutF("<td colspan=3 bgcolor=\"%s\">%s</td>\n", section->color, section->description);
    OutText("</tr>\n");
    ReportSummary(distinct, sw->top, sw->topIsPercent, sw->greater, section->color, section->noun);
    display_list(req, list, sw->top, sw->topIsPercent, sw->greater, section->kind, total);
    EndSection(req);
}

void display_list(const ReportRequest* req, CountItem** list, int32_t top, int32_t topIsPercent,
                  int32_t greater, const char* kind, int32_t total) {
    if (*list == nullptr) {
        OutText("<tr>\n<td colspan=\"3\"><i><b>No items found</b></i></td>\n</tr>\n");
        return;
    }
    int64_t percentLimit = static_cast<int64_t>(list_length(*list)) * top / 100;
    *list = SortList(*list);
    OutText("<tr><td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>% of Total</b></td>");
    OutText("<td><b>Item</b></td></tr>\n");

    int isNetwork = strcmp(kind, "network") == 0;
    int isReferrals = strcmp(kind, "referrals") == 0;
    int isRequests = strcmp(kind, "requests") == 0;
    int64_t number = 0;
    for (CountItem* item = *list; item != nullptr; item = item->next) {
        number++;
        if (item->count < greater) break;
        if (top != 0 && (topIsPercent ? number > percentLimit : number > top)) break;
        double percent = total != 0 ? static_cast<double>(item->count) / total * 100.0 : 0.0;
        if (isNetwork) ResolveItem(item->text, req->networks);
        OutF("<tr><td align=center>%ld</td><td align=center>%0.2f%%</td>",
             static_cast<long>(item->count), percent);
        if (isReferrals) {
            OutText("<td>");
            WriteLink(item->text, item->text);
            OutText("</td></tr>\n");
        } else if (isRequests) {
            const char* text = item->text;
            OutText("<td>");
            if (strlen(text) > 8 &&
                (strncmp(text + 3, "://", 3) == 0 || strncmp(text + 4, "://", 3) == 0 ||
                 strncmp(text + 5, "://", 3) == 0)) {
                WriteLink(text, text);
            } else {
                char target[kLinkSize];
                FormatText(target, "%s%s", req->homeUrl, text);
                WriteLink(target, text);
            }
            if (item->subList != nullptr) {
                item->subList = SortList(item->subList);
                OutText("\n<font size=\"-1\" face=\"Arial,Helv\">");
                for (CountItem* sub = item->subList; sub != nullptr; sub = sub->next) {
                    OutF("<br>\n&nbsp;&nbsp;<i>%ld&nbsp;referrer", static_cast<long>(sub->count));
                    if (sub->count > 1) OutText("s");
                    OutText("&nbsp;from:&nbsp;");
                    WriteLink(sub->text, sub->text);
                    OutText("</i>");
                }
                OutText("\n</font>\n");
            }
            OutText("</td></tr>\n");
        } else {
            OutText("<td>");
            OutHtml(item->text);
            OutText("</td></tr>\n");
        }
    }
}

// A link whose address and text are both escaped; a target that could run
// script or leave the site's kinds of address is written as text only.
static void WriteLink(const char* target, const char* text) {
    if (!IsSafeLinkTarget(target)) {
        OutHtml(text);
        return;
    }
    OutText("<a href=\"");
    OutHtml(target);
    OutText("\" target=\"_blank\">");
    OutHtml(text);
    OutText("</a>");
}

// ---- time charts ----

void DisplayDailyChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kDailyChart, state->dayCounts, kDaysInYear, state->dailyHits, 0, state);
}

void DisplayWeekdayChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kWeekdayChart, state->weekdayCounts, kDaysInWeek, state->weekdayHits, 1,
               state);
}

void DisplayHourlyChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kHourlyChart, state->hourCounts, kHoursInDay, state->hourlyHits, 2, state);
}

static void WriteChartFrame(const ChartSection* chart) {
    OutF("\n<p><a name=\"%s\"></a><hr noshade><p>\n", chart->anchor);
    OutText("<center><table border=1 width=\"80%\" cellspacing=0>\n");
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\"><font size=\"+1\"><b>%s</b></font></td>\n",
         chart->color, chart->title);
    OutText("</tr>\n");
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\">%s</td>\n", chart->color, chart->description);
    OutText("</tr>\n");
}

static void WriteChartRow(const ReportRequest* req, int32_t count, int32_t total, int32_t largest,
                          const char* color) {
    double percent = total != 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    OutF("<td align=center>%.0f%%</td>\n", percent);
    // Integer arithmetic: a floating-point ratio such as 11 / 15 lands just
    // below the exact value and would cut the bar one pixel short.
    int width =
        largest > 0 ? static_cast<int>(static_cast<int64_t>(count) * kBarWidth / largest) : 0;
    OutText("<td>");
    if (count != 0)
        OutF("<img src=\"%s/%s2x5.gif\" height=\"5\" width=\"%d\">&nbsp;", req->tallywhirlPath,
             color, width);
    OutF("%ld\n", static_cast<long>(count));
    OutText("</td></tr>\n");
}

// kind 0 daily, 1 weekday, 2 hourly.
static void WriteChart(const ReportRequest* req, const ChartSection* chart, const int32_t* counts,
                       int rows, int32_t total, int kind, const AnalysisState* state) {
    int32_t largest = 0;
    for (int i = 0; i < rows; i++)
        if (counts[i] > largest) largest = counts[i];
    WriteChartFrame(chart);
    if (largest == 0) {
        OutText("<tr>\n<td><b><i>No items found</i></b></td>\n</tr>\n");
        EndSection(req);
        return;
    }
    OutText("<tr>\n<td bgcolor=\"#FFFFCC\">\n<table border=0 width=\"100%\">\n");
    OutF(
        "<tr>\n<td align=right><b>%s</b></td>\n<td align=center><b>%% of Total</b></td>\n"
        "<td><b>Number of Hits</b></td>\n</tr>\n",
        kind == 2 ? "Hour" : "Day");
    if (kind == 0) {
        int dateFormat = DidudAze_GetDateFormat();
        int monthFirst = dateFormat == 3 || dateFormat == 4 || dateFormat == 6;
        time_t endTime = state->endTime;
        struct tm last;
        localtime_r(&endTime, &last);
        int wday = state->startDate.tm_wday;
        // Noon keeps a daylight-saving change from moving a row to the
        // neighbouring day.
        for (int offset = 0;; offset++) {
            struct tm day = state->startDate;
            day.tm_mday += offset;
            day.tm_hour = 12;
            day.tm_min = 0;
            day.tm_sec = 0;
            day.tm_isdst = -1;
            if (mktime(&day) == static_cast<time_t>(-1)) break;
            if (day.tm_year > last.tm_year ||
                (day.tm_year == last.tm_year && day.tm_yday > last.tm_yday))
                break;
            int w = ((wday + offset) % kDaysInWeek + kDaysInWeek) % kDaysInWeek;
            OutText("<tr><td align=\"right\">");
            OutF("<font size=\"-1\">%s</font>&nbsp;", kWeekdayShort[w]);
            if (monthFirst)
                OutF("%d/%d</td>\n", day.tm_mon + 1, day.tm_mday);
            else
                OutF("%d/%d</td>\n", day.tm_mday, day.tm_mon + 1);
            int32_t count = day.tm_yday >= 0 && day.tm_yday < kDaysInYear ? counts[day.tm_yday] : 0;
            WriteChartRow(req, count, total, largest, (w == 0 || w == 6) ? "blue" : "red");
        }
    } else if (kind == 1) {
        for (int w = 0; w < kDaysInWeek; w++) {
            OutText("<tr><td align=right>");
            OutF("%s</td>\n", kWeekdayNames[w]);
            WriteChartRow(req, counts[w], total, largest, (w == 0 || w == 6) ? "blue" : "red");
        }
    } else {
        for (int h = 0; h < kHoursInDay; h++) {
            OutText("<tr><td align=right>");
            if (h == 0)
                OutText("12&nbsp;am");
            else if (h < 12)
                OutF("%d&nbsp;am", h);
            else if (h == 12)
                OutText("12&nbsp;pm");
            else
                OutF("%d&nbsp;pm", h - 12);
            OutText("</td>\n");
            WriteChartRow(req, counts[h], total, largest, "red");
        }
    }
    OutText("</table></td>\n</tr>\n");
    EndSection(req);
}

// ---- header, summary and navigation ----

static void FormatRangeDate(char* out, size_t size, const char* date, int dateFormat) {
    // The date is MMDDYYYY; a shorter text is padded so that every position
    // read below exists.
    char d[9];
    memset(d, '0', 8);
    d[8] = '\0';
    size_t len = strnlen(date, 8);
    memcpy(d, date, len);
    switch (dateFormat) {
        case 1:
            FormatTextN(out, size, "%c%c/%c%c/%s", d[2], d[3], d[0], d[1],
                        date + (len >= 4 ? 4 : len));
            break;
        case 2:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[2], d[3], d[4], d[5], d[6], d[7], d[0],
                        d[1]);
            break;
        case 4:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[0], d[1], d[4], d[5], d[6], d[7], d[2],
                        d[3]);
            break;
        case 5:
            FormatTextN(out, size, "%c%c%c%c/%c%c/%c%c", d[4], d[5], d[6], d[7], d[2], d[3], d[0],
                        d[1]);
            break;
        case 6:
            FormatTextN(out, size, "%c%c%c%c/%c%c/%c%c", d[4], d[5], d[6], d[7], d[0], d[1], d[2],
                        d[3]);
            break;
        default:
            FormatTextN(out, size, "%c%c/%c%c/%s", d[0], d[1], d[2], d[3],
                        date + (len >= 4 ? 4 : len));
            break;
    }
}

static void WriteHeaderRow(const char* label, const char* value) {
    OutF("<td width=\"50%%\"><b>%s</b></td><td width=\"50%%\">", label);
    OutHtml(value);
    OutText("</td>");
}

void DisplayHeader(const ReportRequest* req, int32_t hits, SuperLong bytes) {
    int dateFormat = DidudAze_GetDateFormat();
    char reportDate[kReportDateSize];
    struct tm now;
    time_t started = ReportStartTime;
    localtime_r(&started, &now);
    if (strftime(reportDate, sizeof reportDate,
                 dateFormat == 3 ? "%B %d, %Y at %I:%M %p" : "%d %B %Y at %H:%M (%I:%M %p)",
                 &now) == 0)
        reportDate[0] = '\0';
    char rangeStart[kDateRangeSize];
    char rangeEnd[kDateRangeSize];
    FormatRangeDate(rangeStart, sizeof rangeStart, req->dateStart, dateFormat);
    FormatRangeDate(rangeEnd, sizeof rangeEnd, req->dateEnd, dateFormat);

    if (req->extraHeader != nullptr) {
        OutText("<!-- Begin extra header -->\n");
        OutText(req->extraHeader);
        OutText("\n<!-- End extra header -->\n");
    }
    OutText("\n\n<center><table border=1 cellspacing=0 cellpadding=4>\n");
    OutText("<tr>\n<td width=\"50%\" bgcolor=\"#CCCCCC\" align=\"center\" valign=\"center\">");
    OutF("<img src=\"%s/tw15-reg.gif\" width=\"278\" height=\"75\" border=0 alt=\"%s\">",
         req->tallywhirlPath, "Tallywhirl Logo");
    OutF(
        "</td>\n<td width=\"50%%\" bgcolor=\"#CCCCCC\"><center><font color=\"#000000\" "
        "size=\"+2\"><i>%s</i></font>\n",
        "Quorvane Software Tallywhirl");
    OutText("<br>\n<font color=\"#000000\" size=\"+2\">");
    OutHtml(req->title);
    OutText("</font><br>\n");
    OutText("<font color=\"#000000\" size=\"+1\">");
    OutHtml(req->homeUrl);
    OutText("</font></td>\n");
    OutText("</tr>\n<tr>\n<td colspan=2>\n<table width=\"100%\" border=0>\n");

    OutText("<tr>\n");
    WriteHeaderRow("URL Analyzed:", req->findPath);
    OutText("\n</tr>\n");
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Date Range Analyzed:</b></td><td width=\"50%%\">%s - %s</td>\n",
         rangeStart, rangeEnd);
    OutText("</tr>\n");
    if (req->authRealm[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("For Authenticated Realm:", req->authRealm);
        OutText("</tr>\n");
    }
    if (req->authUser[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("For Authenticated User:", req->authUser);
        OutText("</tr>\n");
    }
    if (req->filterDomains[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("Ignore Requests from Domains:", req->filterDomains);
        OutText("</tr>\n");
    }
    if (req->filterFileTypes[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("Omit Requests for Files with Extensions:", req->filterFileTypes);
        OutText("</tr>\n");
    }
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Date of Report:</b></td><td width=\"50%%\">%s</td>\n", reportDate);
    OutText("</tr>\n");

    if (DidudAze_LogsInRange() == 0) {
        OutText(
            "<tr>\n<td colspan=2><hr><font color=red><b>No log files found containing date "
            "range specified. ");
        OutText(
            "Please go back to the Report Request Form and try a different date "
            "range.</b></font>\n</td>\n</tr>\n");
    } else {
        char number[kCommasSize];
        FormatWithCommas(number, hits, 0, 0);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>HTTP Requests:</b></td><td width=\"50%%\">%s</td>\n", number);
        OutText("</tr>\n");
        FormatWithCommas(number, 0, bytes.high, bytes.low);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>HTTP Bytes Served:</b></td><td width=\"50%%\">%s", number);
        PrintMbGbSuffix(bytes.high, bytes.low);
        OutText("</td>\n</tr>\n");
        SuperLong read = DidudAze_GetTotalLogBytesRead();
        FormatWithCommas(number, 0, read.high, read.low);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>Log Bytes Read:</b></td><td width=\"50%%\">%s", number);
        PrintMbGbSuffix(read.high, read.low);
        OutText("</td>\n</tr>\n");

        int dropped = 0;
        for (CountListInfo* info = gListInfoFirst(); info != nullptr; info = info->next)
            if (info->dropped != 0) dropped = 1;
        if (req->smartMemoryEnabled && dropped) {
            OutText("<tr><td colspan=2><hr></td></tr>");
            OutText("<tr>\n");
            OutText(
                "<td width=\"50%\" valign=\"top\"><font color=red><b>Warning:</b></font> "
                "Processing this report required more memory than was available. The "
                "results for the following reports may not be accurate after the top few "
                "results.</td>\n");
            OutText("<td width=\"50%\">");
            for (CountListInfo* info = gListInfoFirst(); info != nullptr; info = info->next) {
                if (info->dropped == 0) continue;
                OutHtml(info->name);
                OutText("<br>\n");
            }
            OutText("</td>\n</tr>\n");
        }
    }
    OutText("</table>\n");
    OutText("</td>\n</tr>\n");
    OutText("</table>\n</center><p>\n");
    if (req->flushToServer) OutFlush();
}

void ReportSummary(int32_t distinct, int32_t top, int32_t topIsPercent, int32_t greater,
                   const char* color, const char* noun) {
    if (distinct == 0) return;
    int countOnly = top == -1 && greater == -1;
    int allShown = (top <= 0 && greater <= 1) || (distinct <= top && !topIsPercent) ||
                   (topIsPercent && top >= 100);
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\" width=\"10%%\"><b>Summary:</b></td>\n", color);
    OutF("<td colspan=%c bgcolor=\"%s\">", strcmp(noun, "phrases") == 0 ? '1' : '2', color);
    if (!countOnly && !allShown) {
        OutText("This report shows");
        if (top > 0) {
            OutF(" the top %d", static_cast<int>(top));
            if (topIsPercent) OutText("% of");
        } else {
            OutText(" all");
        }
        OutF(" %s", noun);
        if (greater > 1)
            OutF(" with at least %d requests.", static_cast<int>(greater));
        else
            OutText(" requested.");
        OutText("<br>\n");
    }
    OutF("<b>%ld</b> distinct %s were found.", static_cast<long>(distinct), noun);
    if (allShown && !countOnly) OutText("  All are shown in the report.");
    if (strcmp(noun, "browsers") == 0) {
        double nav =
            gHits_Browsers != 0 ? static_cast<double>(NavCount()) / gHits_Browsers * 100.0 : 0.0;
        double msie =
            gHits_Browsers != 0 ? static_cast<double>(MsieCount()) / gHits_Browsers * 100.0 : 0.0;
        if (nav < 1) nav = 0;
        if (msie < 1) msie = 0;
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Netscape "
            "Navigator-brand browsers.",
            static_cast<long>(NavCount()), nav);
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Microsoft "
            "Internet Explorer.",
            static_cast<long>(MsieCount()), msie);
    }
    OutText("</td>\n");
    OutText("</tr>\n");
}

void OutputJumpBar(const ReportRequest* req) {
    struct JumpLink {
        int on;
        const char* link;
    } links[] = {
        {req->requests.enabled, "<a href=\"#urls\">URLs</a> "},
        {req->referrers.enabled, "<a href=\"#referrers\">Referrers</a>\n"},
        {req->search.enabled, "<a href=\"#search\">Search Phrases</a>\n"},
        {req->browsers.enabled, "<a href=\"#browsers\">Browsers</a>\n"},
        {req->badUrls.enabled, "<a href=\"#badurls\">Bad URLs</a>\n"},
        {req->badReferrers.enabled, "<a href=\"#badreferrers\">Bad Referrers</a>\n"},
        {req->domains.enabled, "<a href=\"#domains\">Domains</a>\n"},
        {req->domainTypes.enabled, "<a href=\"#networks\">Domain Types</a>\n"},
        {req->dailyTotals, "<a href=\"#daily\">Daily Totals</a>\n"},
        {req->hitsPerDayOfWeek, "<a href=\"#weekly\">Hits Per Day of Week</a>\n"},
        {req->hitsPerHour, "<a href=\"#hourly\">Hits Per Hour</a>\n"},
    };
    int on = 0;
    for (const JumpLink& l : links)
        if (l.on) on++;
    if (on < 2) return;
    OutText("<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b>");
    int written = 0;
    for (const JumpLink& l : links) {
        if (!l.on) continue;
        // The separator is the Windows-1252 bullet, as a single byte.
        if (written++ > 0) OutText(" \x95 ");
        OutText(l.link);
    }
    OutText("</b></font></center><p>");
}

void FormatWithCommas(char* out, int32_t count, uint32_t billions, uint32_t units) {
    char digits[kCommasSize];
    if (count != 0)
        FormatText(digits, "%u", static_cast<uint32_t>(count));
    else if (billions != 0)
        FormatText(digits, "%u%09u", billions, units);
    else
        FormatText(digits, "%u", units);
    size_t len = strlen(digits);
    size_t o = 0;
    for (size_t i = 0; i < len && o < kCommasSize - 1; i++) {
        out[o++] = digits[i];
        size_t rest = len - i - 1;
        if (rest != 0 && rest % 3 == 0 && o < kCommasSize - 1) out[o++] = ',';
    }
    out[o] = '\0';
}

void PrintMbGbSuffix(uint32_t billions, uint32_t units) {
    double value = SuperLongToDouble(billions, units);
    if (value < 524288.0) return;
    if (value < 1073741824.0)
        OutF(" (%0.1f MB)", value / 1048576.0);
    else
        OutF(" (%0.1f GB)", value / 1073741824.0);
}

}  // namespace tw
