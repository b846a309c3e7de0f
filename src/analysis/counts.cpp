// Counting records of one run: a thread's share set up empty, and a share
// merged into the counts of the part of the run before it.
#include "analysis/counts.h"

#include <cstdlib>
#include <cstring>

#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "classify/browser.h"
#include "common/alloc.h"
#include "common/run_parts.h"
#include "search/phrases.h"

namespace tw {

static constexpr int kListsPerRecord = 7;
// A list with fewer items than this is merged on the calling thread: a
// thread of its own would cost more than it saves.
static constexpr int32_t kItemsWorthAThread = 4096;

static void MergeCountsWith(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                            int threads);
static void MergeLists(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                       int threads);
static SuperLong AddSuperLongs(SuperLong a, SuperLong b);
static void MergeList(CountList* into, CountListInfo* intoInfo, CountList* share,
                      CountListInfo** shareInfo, int noCase, int threads);

int UrlListNoCase(const ReportRequest* req) {
    return req->findCaseSensitive ? 0 : 1;
}

void InitShare(AnalysisState* share, const AnalysisState* main) {
    memset(share, 0, sizeof *share);
    share->startTime = main->startTime;
    share->endTime = main->endTime;
    share->startDate = main->startDate;
    share->dnsMode = main->dnsMode;
    share->generalReports = main->generalReports;
    share->firstDay = main->firstDay;
    share->dayCountsLen = main->dayCountsLen;
    if (main->dayCounts != nullptr)
        share->dayCounts = static_cast<int32_t*>(
            CheckedCalloc(static_cast<size_t>(main->dayCountsLen), sizeof(int32_t)));
    init_local_list(&share->urls, &share->urlsInfo, "Top URLs");
    init_local_list(&share->referrerList, &share->referrerInfo, "Top Referrers");
    init_local_list(&share->browserList, &share->browserInfo, "Browsers");
    init_local_list(&share->badUrlList, &share->badUrlInfo, "Bad URLs");
    init_local_list(&share->badReferrerList, &share->badReferrerInfo, "Bad Referrers");
    init_local_list(&share->domainList, &share->domainInfo, "Domains");
    init_local_list(&share->domainTypeList, &share->domainTypeInfo, "Domain Types");
    share->local = 1;
    share->search = SearchTally_New();
}

void MergeCounts(AnalysisState* into, AnalysisState* share, const ReportRequest* req) {
    MergeCountsWith(into, share, req, 0);
}

void MergeCountsOnThreads(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                          int threads) {
    // Without the memory accounting a merge into the run's own lists touches
    // nothing but the two lists either.
    int apart = share->local && (into->local || !SmartMemoryEnabled());
    MergeCountsWith(into, share, req, apart ? threads : 0);
}

static void MergeCountsWith(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                            int threads) {
    into->hits += share->hits;
    into->bytes = AddSuperLongs(into->bytes, share->bytes);
    into->requestHits += share->requestHits;
    into->referrerHits += share->referrerHits;
    into->browserHits += share->browserHits;
    into->domainHits += share->domainHits;
    into->domainTypeHits += share->domainTypeHits;
    into->dailyHits += share->dailyHits;
    into->weekdayHits += share->weekdayHits;
    into->hourlyHits += share->hourlyHits;
    if (into->dayCounts != nullptr && share->dayCounts != nullptr) {
        for (int32_t i = 0; i < into->dayCountsLen && i < share->dayCountsLen; i++)
            into->dayCounts[i] += share->dayCounts[i];
    }
    free(share->dayCounts);
    for (int i = 0; i < kDaysInWeek; i++) into->weekdayCounts[i] += share->weekdayCounts[i];
    for (int i = 0; i < kHoursInDay; i++) into->hourCounts[i] += share->hourCounts[i];
    MergeLists(into, share, req, threads);
    if (into->local) {
        into->msieCount += share->msieCount;
        into->navCount += share->navCount;
        if (into->search != nullptr && share->search != nullptr)
            SearchTally_MergeInto(into->search, share->search);
    } else {
        AddBrowserBrands(share->msieCount, share->navCount);
        if (share->search != nullptr) SearchTally_Merge(share->search);
    }
    SearchTally_Free(share->search);
    memset(share, 0, sizeof *share);
}

void DiscardShare(AnalysisState* share) {
    CountList* lists[] = {&share->urls,          &share->referrerList,    &share->browserList,
                          &share->badUrlList,    &share->badReferrerList, &share->domainList,
                          &share->domainTypeList};
    CountListInfo* infos[] = {share->urlsInfo,      share->referrerInfo,    share->browserInfo,
                              share->badUrlInfo,    share->badReferrerInfo, share->domainInfo,
                              share->domainTypeInfo};
    for (CountList* list : lists) destroy(*list);
    for (CountListInfo* info : infos) free(info);
    free(share->dayCounts);
    SearchTally_Free(share->search);
    memset(share, 0, sizeof *share);
}

// The lists are independent of one another, and a merge that charges no
// memory accounting touches nothing but the two lists, so that each large
// one can be merged on a thread of its own with the same result.
static void MergeLists(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                       int threads) {
    struct Job {
        CountList* into;
        CountListInfo* intoInfo;
        CountList* share;
        CountListInfo** shareInfo;
        int noCase;
    };
    // The comparisons are those the driver counts each list with.
    const Job jobs[kListsPerRecord] = {
        {&into->urls, into->urlsInfo, &share->urls, &share->urlsInfo, UrlListNoCase(req)},
        {&into->referrerList, into->referrerInfo, &share->referrerList, &share->referrerInfo, 1},
        {&into->browserList, into->browserInfo, &share->browserList, &share->browserInfo, 0},
        {&into->badUrlList, into->badUrlInfo, &share->badUrlList, &share->badUrlInfo, 0},
        {&into->badReferrerList, into->badReferrerInfo, &share->badReferrerList,
         &share->badReferrerInfo, 0},
        {&into->domainList, into->domainInfo, &share->domainList, &share->domainInfo, 0},
        {&into->domainTypeList, into->domainTypeInfo, &share->domainTypeList,
         &share->domainTypeInfo, 1},
    };
    // Each large list is merged in a part of its own (which shares its
    // look-ups out further), the others together in one more part.
    int partOf[kListsPerRecord];
    int parts = 0;
    for (int i = 0; i < kListsPerRecord; i++) {
        const Job& job = jobs[i];
        // Into an empty list the share's chain moves over in one walk.
        int32_t intoItems = *job.into == nullptr ? kItemsWorthAThread : list_length(*job.into);
        partOf[i] = threads >= 2 && intoItems >= kItemsWorthAThread &&
                            list_length(*job.share) >= kItemsWorthAThread
                        ? parts++
                        : -1;
    }
    for (int& part : partOf) {
        if (part < 0) part = parts;
    }
    RunParts(parts + 1, [&jobs, &partOf, threads](int part) {
        for (int i = 0; i < kListsPerRecord; i++) {
            const Job& job = jobs[i];
            if (partOf[i] == part)
                MergeList(job.into, job.intoInfo, job.share, job.shareInfo, job.noCase, threads);
        }
    });
}

// b's high words count whole thousand millions, so they add as they are.
static SuperLong AddSuperLongs(SuperLong a, SuperLong b) {
    SuperLong sum = SuperLongAdd(a, b.low);
    sum.high += b.high;
    return sum;
}

static void MergeList(CountList* into, CountListInfo* intoInfo, CountList* share,
                      CountListInfo** shareInfo, int noCase, int threads) {
    ListMergeOnThreads(into, intoInfo, share, *shareInfo, noCase, threads);
    free(*shareInfo);
    *shareInfo = nullptr;
}

}  // namespace tw
