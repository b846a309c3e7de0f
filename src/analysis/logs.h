// The analysis driver and the report it writes: the header table, the
// summary rows, the navigation bar, the top-N tables and the time charts.
#pragma once

#include <cstdint>
#include <ctime>

#include "analysis/list.h"
#include "common/request.h"
#include "common/superlong.h"

namespace tw {

constexpr int kDaysInYear = 366;
constexpr int kDaysInWeek = 7;
constexpr int kHoursInDay = 24;
// FormatWithCommas writes at most 26 characters and a terminator.
constexpr int kCommasSize = 27;

// The driver's counters and lists for one analysis.
struct AnalysisState {
    int32_t hits;         // counted hits: in range, past every filter
    SuperLong bytes;      // bytes served by those hits
    int32_t requestHits;  // total of the URL, bad-URL and bad-referrer tables
    int32_t referrerHits;
    int32_t browserHits;
    int32_t domainHits;
    int32_t domainTypeHits;
    int32_t dailyHits;
    int32_t weekdayHits;
    int32_t hourlyHits;
    int32_t dayCounts[kDaysInYear];      // by day of the year, 0 = January 1
    int32_t weekdayCounts[kDaysInWeek];  // 0 = Sunday
    int32_t hourCounts[kHoursInDay];
    int32_t startTime;    // start day 00:00:00 local time
    int32_t endTime;      // end day 23:59:59 local time
    struct tm startDate;  // the start day as normalised by mktime
    int dnsMode;          // 0 no look-ups, 1 every hit first, 2 domain reports only
    int generalReports;   // any report that looks at the file type is on
    CountItem* urls;
    CountListInfo* urlsInfo;
    CountItem* referrerList;
    CountListInfo* referrerInfo;
    CountItem* browserList;
    CountListInfo* browserInfo;
    CountItem* badUrlList;
    CountListInfo* badUrlInfo;
    CountItem* badReferrerList;
    CountListInfo* badReferrerInfo;
    CountItem* domainList;
    CountListInfo* domainInfo;
    CountItem* domainTypeList;
    CountListInfo* domainTypeInfo;
};

// The analysis behind AnalyzeLogs (the request flow calls it after the page
// head). Opens the logs for the requested range, counts every hit that belongs to
// the report, writes the report body and its foot, and releases everything.
// Ends the process through error page 11 when no log file exists at all.
void do_bigass_analysis(ReportRequest* req, CgiEnvironment* env);

// ---- report writers ----

// The header table: logo, title, site, what was analysed, the totals and,
// when the memory cap dropped items, a warning naming the lists.
void DisplayHeader(const ReportRequest* req, int32_t hits, SuperLong bytes);

// The summary row of a table; nothing when distinct is 0. Top -1 with
// greater -1 writes only the count sentence.
void ReportSummary(int32_t distinct, int32_t top, int32_t topIsPercent, int32_t greater,
                   const char* color, const char* noun);

// The navigation bar between the sections; nothing when fewer than two
// sections are on.
void OutputJumpBar(const ReportRequest* req);

// Writes into out (kCommasSize bytes) the decimal form of count with
// thousands separators, or, when count is 0, that of billions * 1e9 + units.
void FormatWithCommas(char* out, int32_t count, uint32_t billions, uint32_t units);

// Writes " (x.y MB)" or " (x.y GB)" for a byte count of half a megabyte and
// more; nothing below that.
void PrintMbGbSuffix(uint32_t billions, uint32_t units);

// Sorts the list at *list by count and writes its column header and rows:
// at most top rows (or top per cent of them), none counted below greater.
// kind is "requests", "referrals", "network" or a plain kind; total is the
// base of the percentages.
void display_list(const ReportRequest* req, CountItem** list, int32_t top, int32_t topIsPercent,
                  int32_t greater, const char* kind, int32_t total);

// The three time charts, each a whole section with its navigation bar.
void DisplayDailyChart(const ReportRequest* req, const AnalysisState* state);
void DisplayWeekdayChart(const ReportRequest* req, const AnalysisState* state);
void DisplayHourlyChart(const ReportRequest* req, const AnalysisState* state);

// The base of the brand shares in the browser summary; the driver sets it
// before the browser section is written.
void SetBrowserHits(int32_t browserHits);

// Restores the driver's program-wide counters to their start values.
void ResetAnalysis();

}  // namespace tw
