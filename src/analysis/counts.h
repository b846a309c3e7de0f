// The counting record of one analysis: every total, counter and list that
// the hits of the range feed. The driver owns one per run and passes it by
// pointer, so that nothing of a run's counts lives at file scope.
#pragma once

#include <cstdint>
#include <ctime>

#include "analysis/list.h"
#include "common/request.h"
#include "common/superlong.h"

namespace tw {

struct SearchTally;

constexpr int kDaysInWeek = 7;
// A record's lists, in the order in which its groups, and the heads of a
// merge, take them: URLs, referrers, browsers, bad URLs, bad referrers,
// domains, domain types.
constexpr int kListsPerRecord = 7;
constexpr int kHoursInDay = 24;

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
    // One counter per calendar day of the range, first the start day: an
    // array of dayCountsLen counters that the run allocates once and frees
    // at its end (null and 0 while the daily chart is off). A hit of local
    // calendar day d adds to dayCounts[DayNumberOf(d) - firstDay].
    int32_t* dayCounts;
    int32_t dayCountsLen;
    int32_t firstDay;                    // DayNumberOf(startDate)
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
    // One thread's share of a run (local set): its lists are local lists,
    // and the browser brands and search phrases it sees are counted here
    // instead of in their modules, until MergeCounts.
    int32_t local;
    int32_t msieCount;
    int32_t navCount;
    SearchTally* search;
    // The share's large lists' items placed ahead of a merge with other
    // shares (GroupShareAhead), in the order of the lists above; null for
    // each list not placed.
    ListGroups* groups[kListsPerRecord];
};

// The comparison of the URL list: ignoring case unless the find
// restriction regards it.
int UrlListNoCase(const ReportRequest* req);

// Makes *share an empty local state for the run of main: the range, the
// look-up mode and the general-reports flag copied, seven empty local lists
// and a search tally.
void InitShare(AnalysisState* share, const AnalysisState* main);

// Adds the counts of *share, a later part of the same run, to *into: every
// total and counter, the seven lists (ListMerge), and the brands and search
// phrases (to the modules' counters when into is not local). *share is
// released and left zeroed.
void MergeCounts(AnalysisState* into, AnalysisState* share, const ReportRequest* req);

// Places the items of the share's large lists by the groups of a merge of
// many shares (ListGroupAhead), once its hits are all counted and while
// other threads still count theirs, for MergeManyOnThreads.
void GroupShareAhead(AnalysisState* share, const ReportRequest* req);

// As MergeCounts; when *share is a share and *into a share too or the memory
// accounting is off, the larger lists are merged on threads of their own,
// and the largest with their look-ups shared out over up to threads
// threads, with the same result. threads below 2 merges on this thread.
void MergeCountsOnThreads(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                          int threads);

// MergeCountsOnThreads of shares[0] to shares[count - 1], one after the
// other, into the share *into, with the large lists of all of them merged
// in one go (ListMergeMany). heads, unless null, holds for each list (in
// the order of groups) the rows its table shows, or null, when no later
// merge changes *into: those lists have their heads sorted in the merge.
void MergeManyOnThreads(AnalysisState* into, AnalysisState* const* shares, int count,
                        const ReportRequest* req, int threads,
                        const HeadRows* const* heads = nullptr);

// Releases a local state's lists, records and tally without merging.
void DiscardShare(AnalysisState* share);

}  // namespace tw
