// Counting records of one run: a thread's share set up empty, and a share
// merged into the counts of the part of the run before it.
#include "analysis/counts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "classify/browser.h"
#include "common/alloc.h"
#include "common/run_parts.h"
#include "search/phrases.h"

namespace tw {

// A list with fewer items than this is merged on the calling thread: a
// thread of its own would cost more than it saves.
static constexpr int32_t kItemsWorthAThread = 4096;

static void MergeCountsWith(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                            int threads);
static void MergeTotals(AnalysisState* into, AnalysisState* share);
static void MergeLists(AnalysisState* into, AnalysisState* const* shares, int count,
                       const ReportRequest* req, int threads,
                       const HeadRows* const* heads = nullptr);
static void MergeTallies(AnalysisState* into, AnalysisState* share);
static SuperLong AddSuperLongs(SuperLong a, SuperLong b);
static void MergeList(CountList* into, CountListInfo* intoInfo, CountList** shares,
                      CountListInfo*** shareInfos, ListGroups** groups, int count, int noCase,
                      int threads, const HeadRows* head);
static void FreeGroups(AnalysisState* state);

// The lists of a record in the order of its groups, with the comparison
// the driver counts each with.
struct ListKind {
    CountList AnalysisState::*list;
    CountListInfo* AnalysisState::*info;
    int noCase;
};
static void ListKinds(const ReportRequest* req, ListKind (&kinds)[kListsPerRecord]);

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
    InitLocalList(&share->urls, &share->urlsInfo, "Top URLs");
    InitLocalList(&share->referrerList, &share->referrerInfo, "Top Referrers");
    InitLocalList(&share->browserList, &share->browserInfo, "Browsers");
    InitLocalList(&share->badUrlList, &share->badUrlInfo, "Bad URLs");
    InitLocalList(&share->badReferrerList, &share->badReferrerInfo, "Bad Referrers");
    InitLocalList(&share->domainList, &share->domainInfo, "Domains");
    InitLocalList(&share->domainTypeList, &share->domainTypeInfo, "Domain Types");
    share->local = 1;
    share->search = SearchTallyNew();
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
    MergeTotals(into, share);
    MergeLists(into, &share, 1, req, threads);
    MergeTallies(into, share);
}

void MergeManyOnThreads(AnalysisState* into, AnalysisState* const* shares, int count,
                        const ReportRequest* req, int threads, const HeadRows* const* heads) {
    if (!into->local) {
        for (int i = 0; i < count; i++) MergeCountsOnThreads(into, shares[i], req, threads);
        return;
    }
    for (int i = 0; i < count; i++) {
        MergeTotals(into, shares[i]);
        into->msieCount += shares[i]->msieCount;
        into->navCount += shares[i]->navCount;
    }
    // The lists and the search phrases are apart, so they merge side by side.
    RunParts(2, [into, shares, count, req, threads, heads](int part) {
        if (part == 0) {
            MergeLists(into, shares, count, req, threads, heads);
            return;
        }
        std::vector<SearchTally*> tallies;
        for (int i = 0; i < count; i++) {
            if (shares[i]->search != nullptr) tallies.push_back(shares[i]->search);
        }
        if (into->search != nullptr)
            SearchTallyMergeMany(into->search, tallies.data(), static_cast<int>(tallies.size()),
                                 threads);
    });
    for (int i = 0; i < count; i++) {
        SearchTallyFree(shares[i]->search);
        memset(shares[i], 0, sizeof *shares[i]);
    }
}

// The totals and counters, which add up in any order.
static void MergeTotals(AnalysisState* into, AnalysisState* share) {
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
}

// The brands and search phrases, after the lists; the share is then done.
static void MergeTallies(AnalysisState* into, AnalysisState* share) {
    if (into->local) {
        into->msieCount += share->msieCount;
        into->navCount += share->navCount;
        if (into->search != nullptr && share->search != nullptr)
            SearchTallyMergeInto(into->search, share->search);
    } else {
        AddBrowserBrands(share->msieCount, share->navCount);
        if (share->search != nullptr) SearchTallyMerge(share->search);
    }
    SearchTallyFree(share->search);
    memset(share, 0, sizeof *share);
}

void DiscardShare(AnalysisState* share) {
    CountList* lists[] = {&share->urls,          &share->referrerList,    &share->browserList,
                          &share->badUrlList,    &share->badReferrerList, &share->domainList,
                          &share->domainTypeList};
    CountListInfo* infos[] = {share->urlsInfo,      share->referrerInfo,    share->browserInfo,
                              share->badUrlInfo,    share->badReferrerInfo, share->domainInfo,
                              share->domainTypeInfo};
    FreeGroups(share);
    for (CountList* list : lists) destroy(*list);
    for (CountListInfo* info : infos) free(info);
    free(share->dayCounts);
    SearchTallyFree(share->search);
    memset(share, 0, sizeof *share);
}

// The lists are independent of one another, and a merge that charges no
// memory accounting touches nothing but the lists it merges, so that each
// large one can be merged on a thread of its own with the same result.
static void MergeLists(AnalysisState* into, AnalysisState* const* shares, int count,
                       const ReportRequest* req, int threads, const HeadRows* const* heads) {
    ListKind kinds[kListsPerRecord];
    ListKinds(req, kinds);
    // Each large list is merged in a part of its own (which shares its
    // look-ups out further), the others together in one more part.
    int partOf[kListsPerRecord];
    int parts = 0;
    for (int i = 0; i < kListsPerRecord; i++) {
        const ListKind& kind = kinds[i];
        // Into an empty list the share's chain moves over in one walk.
        CountList first = into->*kind.list;
        int32_t intoItems = first == nullptr ? kItemsWorthAThread : ListLength(first);
        int64_t shareItems = 0;
        for (int s = 0; s < count; s++) shareItems += ListLength(shares[s]->*kind.list);
        partOf[i] =
            threads >= 2 && intoItems >= kItemsWorthAThread && shareItems >= kItemsWorthAThread
                ? parts++
                : -1;
    }
    for (int& part : partOf) {
        if (part < 0) part = parts;
    }
    RunParts(parts + 1, [into, shares, count, &kinds, &partOf, threads, heads](int part) {
        std::vector<CountList*> lists(static_cast<size_t>(count));
        std::vector<CountListInfo**> infos(static_cast<size_t>(count));
        std::vector<ListGroups*> groups(static_cast<size_t>(count) + 1);
        for (int i = 0; i < kListsPerRecord; i++) {
            if (partOf[i] != part) continue;
            const ListKind& kind = kinds[i];
            groups[0] = into->groups[i];
            into->groups[i] = nullptr;
            for (int s = 0; s < count; s++) {
                lists[static_cast<size_t>(s)] = &(shares[s]->*kind.list);
                infos[static_cast<size_t>(s)] = &(shares[s]->*kind.info);
                groups[static_cast<size_t>(s) + 1] = shares[s]->groups[i];
                shares[s]->groups[i] = nullptr;
            }
            MergeList(&(into->*kind.list), into->*kind.info, lists.data(), infos.data(),
                      groups.data(), count, kind.noCase, threads,
                      heads != nullptr ? heads[i] : nullptr);
        }
    });
}

static void ListKinds(const ReportRequest* req, ListKind (&kinds)[kListsPerRecord]) {
    const ListKind all[kListsPerRecord] = {
        {&AnalysisState::urls, &AnalysisState::urlsInfo, UrlListNoCase(req)},
        {&AnalysisState::referrerList, &AnalysisState::referrerInfo, 1},
        {&AnalysisState::browserList, &AnalysisState::browserInfo, 0},
        {&AnalysisState::badUrlList, &AnalysisState::badUrlInfo, 0},
        {&AnalysisState::badReferrerList, &AnalysisState::badReferrerInfo, 0},
        {&AnalysisState::domainList, &AnalysisState::domainInfo, 0},
        {&AnalysisState::domainTypeList, &AnalysisState::domainTypeInfo, 1},
    };
    for (int i = 0; i < kListsPerRecord; i++) kinds[i] = all[i];
}

void GroupShareAhead(AnalysisState* share, const ReportRequest* req) {
    ListKind kinds[kListsPerRecord];
    ListKinds(req, kinds);
    for (int i = 0; i < kListsPerRecord; i++) {
        FreeListGroups(share->groups[i]);
        share->groups[i] = ListGroupAhead(share->*kinds[i].list, kinds[i].noCase);
    }
}

static void FreeGroups(AnalysisState* state) {
    for (ListGroups*& groups : state->groups) {
        FreeListGroups(groups);
        groups = nullptr;
    }
}

// b's high words count whole thousand millions, so they add as they are.
static SuperLong AddSuperLongs(SuperLong a, SuperLong b) {
    SuperLong sum = SuperLongAdd(a, b.low);
    sum.high += b.high;
    return sum;
}

static void MergeList(CountList* into, CountListInfo* intoInfo, CountList** shares,
                      CountListInfo*** shareInfos, ListGroups** groups, int count, int noCase,
                      int threads, const HeadRows* head) {
    if (count == 1) {
        FreeListGroups(groups[0]);
        FreeListGroups(groups[1]);
        ListMergeOnThreads(into, intoInfo, shares[0], *shareInfos[0], noCase, threads);
    } else {
        std::vector<CountListInfo*> infos(static_cast<size_t>(count));
        for (int s = 0; s < count; s++) infos[static_cast<size_t>(s)] = *shareInfos[s];
        ListMergeMany(into, intoInfo, shares, infos.data(), groups, count, noCase, threads, head);
    }
    for (int s = 0; s < count; s++) {
        free(*shareInfos[s]);
        *shareInfos[s] = nullptr;
    }
}

}  // namespace tw
