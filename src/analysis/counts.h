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
struct AgentTallies;
struct VisitorTally;
struct AddressTally;
struct CountryTally;
struct VhostTally;

constexpr int kDaysInWeek = 7;
constexpr int kHoursInDay = 24;

// A record's lists, in the order in which its groups, and the heads of a
// merge, take them; Count is the number of lists, no list.
enum class ListKind {
    kUrls,
    kReferrers,
    kBrowsers,
    kBadUrls,
    kBadReferrers,
    kDomains,
    kDomainTypes,
    kCount
};
constexpr int kListKinds = static_cast<int>(ListKind::kCount);

// The index of a kind's list in a record's arrays.
constexpr int ListIndex(ListKind kind) {
    return static_cast<int>(kind);
}

// When hosts are looked up by their address.
enum class DnsMode {
    kOff,              // never
    kEveryHit,         // before the filters, for every hit
    kDomainListsOnly,  // only for the domain and domain-type lists
};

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
    // The bytes served by the hits of each chart counter above, beside it
    // (dayBytes has dayCountsLen counters and lives as dayCounts does).
    int64_t* dayBytes;
    int64_t weekdayBytes[kDaysInWeek];
    int64_t hourBytes[kHoursInDay];
    int32_t startTime;    // start day 00:00:00 local time
    int32_t endTime;      // end day 23:59:59 local time
    struct tm startDate;  // the start day as normalised by mktime
    DnsMode dnsMode;
    int generalReports;  // any report that looks at the file type is on
    // The lists and their records, by ListIndex.
    CountItem* lists[kListKinds];
    CountListInfo* infos[kListKinds];
    // One thread's share of a run (local set): its lists are local lists,
    // and the browser brands and search phrases it sees are counted here
    // instead of in their modules, until MergeCounts.
    int32_t local;
    int32_t msieCount;
    int32_t navCount;
    SearchTally* search;
    // The share's large lists' items placed ahead of a merge with other
    // shares (GroupShareAhead), by ListIndex; null for each list not
    // placed.
    ListGroups* groups[kListKinds];
    // The robots, status and agent sections' counters (agent_tallies.h),
    // null while none of them is on; and the hits the robots filter left
    // out, which no other counter holds.
    AgentTallies* agents;
    int32_t robotsLeftOut;
    int32_t peopleLeftOut;
    // The visitors section's per-day sets and the countries section's
    // counts per address (visitor_tally.h, address_tally.h), null while
    // each is off; the countries of the run's own record are resolved from
    // its addresses once the reading is done (country_tally.h).
    VisitorTally* visitors;
    AddressTally* addresses;
    CountryTally* countries;
    // The Virtual Hosts section's counters (vhost_tally.h), null while it
    // is off.
    VhostTally* vhosts;
};

// The list of one kind and its record.
inline CountItem** ListOf(AnalysisState* state, ListKind kind) {
    return &state->lists[ListIndex(kind)];
}
inline CountListInfo* InfoOf(const AnalysisState* state, ListKind kind) {
    return state->infos[ListIndex(kind)];
}

// The request's switch of the table that shows a kind's list.
const ReportSwitch& SwitchOf(const ReportRequest* req, ListKind kind);

// The comparison of the URL list: ignoring case unless the find
// restriction regards it.
int UrlListNoCase(const ReportRequest* req);

// Gives the run's own record (not local) an empty global list of every
// kind, under the list's name.
void InitGlobalLists(AnalysisState* state);

// Reads the robots list and agent rules and gives the run's own record its
// section counters when a section or the filter of the robots is on.
void InitAgentCounting(const ReportRequest* req, AnalysisState* state);

// Gives the run's own record its visitor and address counters when the
// visitors or countries section is on.
void InitVisitorCounting(const ReportRequest* req, AnalysisState* state);
// Gives the run's own record the Virtual Hosts section's counters when the
// section is on.
void InitVhostCounting(const ReportRequest* req, AnalysisState* state);

// Makes *share an empty local state for the run of main: the range, the
// look-up mode and the general-reports flag copied, an empty local list of
// every kind and a search tally.
void InitShare(AnalysisState* share, const AnalysisState* main);

// Adds the counts of *share, a later part of the same run, to *into: every
// total and counter, every list (ListMerge), and the brands and search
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

// Releases the per-day counters and the sections' tallies of a state (its
// lists are left alone) and leaves their pointers null.
void FreeSectionCounters(AnalysisState* state);

}  // namespace tw
