// Counting records of one run: a thread's share set up empty, and a share
// merged into the counts of the part of the run before it.
#include "analysis/counts.h"

#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "analysis/address_tally.h"
#include "analysis/agent_tallies.h"
#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "analysis/vhost_tally.h"
#include "analysis/visitor_tally.h"
#include "classify/agent_verdict.h"
#include "classify/browser.h"
#include "common/alloc.h"
#include "common/civil_day.h"
#include "common/run_parts.h"
#include "search/phrases.h"

namespace tw {

// A list with fewer items than this is merged on the calling thread: a
// thread of its own would cost more than it saves.
static constexpr int32_t kItemsWorthAThread = 4096;

// Sets up the counting records of a run and adds records together. The Init functions fit the
// run's own record with the tallies the request needs, and InitShare then copies that shape into
// an empty record for one thread. A merge moves a share's totals, lists, brands and search phrases
// into another record, frees what the share held and leaves it zeroed; DiscardShare drops a share
// without adding it. One share goes through MergeCountsWith, and several go together through
// MergeManyOnThreads if the target is local. Shares are given in the order of the run, each after
// the part already merged.
static void MergeCountsWith(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                            int threads);
static void MergeTotals(AnalysisState* into, AnalysisState* share);
static void MergeLists(AnalysisState* into, AnalysisState* const* shares, int count,
                       const ReportRequest* req, int threads,
                       const HeadRows* const* heads = nullptr);
static void MergeTallies(AnalysisState* into, AnalysisState* share);
static void TakeVisitorTallies(AnalysisState* const* shares, int count,
                               std::vector<VisitorTally*>* visitors,
                               std::vector<AddressTally*>* addresses);
static void MergeVisitorTallies(AnalysisState* into, const std::vector<VisitorTally*>& visitors,
                                const std::vector<AddressTally*>& addresses, int threads);
static SuperLong AddSuperLongs(SuperLong a, SuperLong b);
static void MergeList(CountList* into, CountListInfo* intoInfo, CountList** shares,
                      CountListInfo*** shareInfos, ListGroups** groups, int count, int noCase,
                      int threads, const HeadRows* head);
static void FreeGroups(AnalysisState* state);

// The names the lists are accounted under, by ListIndex.
static const char* const kListNames[kListKinds] = {
    "Top URLs", "Top Referrers", "Browsers", "Bad URLs", "Bad Referrers", "Domains", "Domain Types",
};

static void ListsNoCase(const ReportRequest* req, int (&noCase)[kListKinds]);

// The switch has no default and names each kind. The domain types and the kCount marker both leave
// it for the last return, where the assertion rejects kCount in builds that keep assertions.
const ReportSwitch& SwitchOf(const ReportRequest* req, ListKind kind) {
    switch (kind) {
        case ListKind::kUrls:
            return req->requests;
        case ListKind::kReferrers:
            return req->referrers;
        case ListKind::kBrowsers:
            return req->browsers;
        case ListKind::kBadUrls:
            return req->badUrls;
        case ListKind::kBadReferrers:
            return req->badReferrers;
        case ListKind::kDomains:
            return req->domains;
        case ListKind::kDomainTypes:
        case ListKind::kCount:
            break;
    }
    assert(kind == ListKind::kDomainTypes);
    return req->domainTypes;
}

// The result is a no-case flag, so it is the reverse of the request's switch: 1 makes texts that
// differ only in case one item.
int UrlListNoCase(const ReportRequest* req) {
    return req->findCaseSensitive ? 0 : 1;
}

void InitGlobalLists(AnalysisState* state) {
    for (int i = 0; i < kListKinds; i++)
        InitGlobalList(&state->lists[i], &state->infos[i], kListNames[i]);
}

void InitAgentCounting(const ReportRequest* req, AnalysisState* state) {
    // Leaves agents null when the sections are off, and InitShare and the merges take that null as
    // the sign that there is nothing to count.
    if (!AgentSectionsOn(req)) return;
    LoadAgentTables(req->robotsFile, req->agentRulesFile);
    state->agents = NewAgentTallies();
    // The sections count the hits that pass the file-type filter, as the
    // other general reports do.
    if (req->robots.enabled || req->statusCodes.enabled || req->browserFamilies.enabled ||
        req->systems.enabled)
        state->generalReports = 1;
}

void InitVisitorCounting(const ReportRequest* req, AnalysisState* state) {
    if (!req->visitors.enabled && !req->countries.enabled) return;
    // Both count the hits that pass the file-type filter.
    state->generalReports = 1;
    // Stands before the return for visitors, since the countries section can be on alone.
    if (req->countries.enabled) state->addresses = NewAddressTally();
    if (!req->visitors.enabled) return;
    const time_t endTime = state->endTime;
    struct tm last;
    int64_t first = DayNumberOf(state->startDate);
    // Both ends of the range count: from day number 100 to 102 gives 102 - 100 + 1 = 3 days. The
    // sum is made in 64 bits, and a failed conversion, an end before the start or a span too large
    // for int32_t becomes 0 before the cast below.
    int64_t days = localtime_r(&endTime, &last) != nullptr ? DayNumberOf(last) - first + 1 : 0;
    if (days <= 0 || days > INT32_MAX) days = 0;
    state->visitors = NewVisitorTally(static_cast<int32_t>(first), static_cast<int32_t>(days));
}

void InitVhostCounting(const ReportRequest* req, AnalysisState* state) {
    if (!VhostSectionOn(req)) return;
    state->vhosts = NewVhostTally();
    // Counted as the other general reports count, past the file-type filter.
    state->generalReports = 1;
}

// Takes its shape from main, so the Init functions must have run on main first: a tally missing
// there is missing here too, and its hits would not be counted in the share. Counters start at
// zero; the range, the DNS mode and the filter switch are copied.
void InitShare(AnalysisState* share, const AnalysisState* main) {
    memset(share, 0, sizeof *share);
    share->startTime = main->startTime;
    share->endTime = main->endTime;
    share->startDate = main->startDate;
    share->dnsMode = main->dnsMode;
    share->generalReports = main->generalReports;
    share->firstDay = main->firstDay;
    share->dayCountsLen = main->dayCountsLen;
    // The share gets arrays of its own, zeroed and as long as main's, so that index i means the
    // same day in both when MergeTotals adds them.
    if (main->dayCounts != nullptr) {
        share->dayCounts = static_cast<int32_t*>(
            CheckedCalloc(static_cast<size_t>(main->dayCountsLen), sizeof(int32_t)));
        share->dayBytes = static_cast<int64_t*>(
            CheckedCalloc(static_cast<size_t>(main->dayCountsLen), sizeof(int64_t)));
    }
    for (int i = 0; i < kListKinds; i++)
        InitLocalList(&share->lists[i], &share->infos[i], kListNames[i]);
    share->local = 1;
    share->search = SearchTallyNew();
    if (main->agents != nullptr) share->agents = NewAgentTallies();
    // The same first day and number of days as main's, so that the two tallies cover the same days
    // when they are added.
    if (main->visitors != nullptr)
        share->visitors = NewVisitorTally(main->visitors->firstDay, main->visitors->days);
    if (main->addresses != nullptr) share->addresses = NewAddressTally();
    if (main->vhosts != nullptr) share->vhosts = NewVhostTally();
}

void MergeCounts(AnalysisState* into, AnalysisState* share, const ReportRequest* req) {
    // Zero threads is below the two that MergeLists asks for before it gives a list a part of its
    // own, so all the lists are merged in one part.
    MergeCountsWith(into, share, req, 0);
}

void MergeCountsOnThreads(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                          int threads) {
    // Without the memory accounting a merge into the run's own lists touches
    // nothing but the two lists either.
    int apart = share->local && (into->local || !SmartMemoryEnabled());
    // If the share is not local, or the target is the run's record with smart memory on, the lists
    // have the accounting in common and must not be merged side by side; 0 threads sees to that.
    MergeCountsWith(into, share, req, apart ? threads : 0);
}

static void MergeCountsWith(AnalysisState* into, AnalysisState* share, const ReportRequest* req,
                            int threads) {
    // MergeTallies must come last, because it zeroes the whole share, including the list heads and
    // info pointers that MergeLists still needs.
    MergeTotals(into, share);
    MergeLists(into, &share, 1, req, threads);
    MergeTallies(into, share);
}

void MergeManyOnThreads(AnalysisState* into, AnalysisState* const* shares, int count,
                        const ReportRequest* req, int threads, const HeadRows* const* heads) {
    // The run's own record takes the shares one by one in their order, each with the thread check
    // of MergeCountsOnThreads; heads is not used on this path.
    if (!into->local) {
        for (int i = 0; i < count; i++) MergeCountsOnThreads(into, shares[i], req, threads);
        return;
    }
    std::vector<VisitorTally*> visitors;
    std::vector<AddressTally*> addresses;
    // Must come before MergeTotals, which would otherwise add these tallies one share at a time on
    // this thread. With the pointers null it finds nothing left to add.
    TakeVisitorTallies(shares, count, &visitors, &addresses);
    for (int i = 0; i < count; i++) {
        MergeTotals(into, shares[i]);
        // MergeTallies does not run on this path, so the brand counts are added here. The target
        // is local, so they stay in its record.
        into->msieCount += shares[i]->msieCount;
        into->navCount += shares[i]->navCount;
    }
    // The lists, the search phrases and the visitors' tallies are apart, so
    // they merge side by side.
    RunParts(3, [into, shares, count, req, threads, heads, &visitors, &addresses](int part) {
        if (part == 0) {
            MergeLists(into, shares, count, req, threads, heads);
            return;
        }
        if (part == 2) {
            MergeVisitorTallies(into, visitors, addresses, threads);
            return;
        }
        // Shares without a search tally are passed over, so the array may be shorter than count
        // and its positions need not match those of the shares.
        std::vector<SearchTally*> tallies;
        for (int i = 0; i < count; i++) {
            if (shares[i]->search != nullptr) tallies.push_back(shares[i]->search);
        }
        if (into->search != nullptr)
            SearchTallyMergeMany(into->search, tallies.data(), static_cast<int>(tallies.size()),
                                 threads);
    });
    // Must wait until RunParts is done, as its parts read the shares' lists and search tallies. By
    // now the rest of each share has been handed over or freed, so zeroing it loses nothing.
    for (int i = 0; i < count; i++) {
        SearchTallyFree(shares[i]->search);
        memset(shares[i], 0, sizeof *shares[i]);
    }
}

// The shares' visitors and addresses, taken out of them (their places
// null) for a merge of their own; a share without them adds nothing.
static void TakeVisitorTallies(AnalysisState* const* shares, int count,
                               std::vector<VisitorTally*>* visitors,
                               std::vector<AddressTally*>* addresses) {
    for (int i = 0; i < count; i++) {
        if (shares[i]->visitors != nullptr) visitors->push_back(shares[i]->visitors);
        if (shares[i]->addresses != nullptr) addresses->push_back(shares[i]->addresses);
        shares[i]->visitors = nullptr;
        shares[i]->addresses = nullptr;
    }
}

// The tallies TakeVisitorTallies took, into into's; each is freed.
static void MergeVisitorTallies(AnalysisState* into, const std::vector<VisitorTally*>& visitors,
                                const std::vector<AddressTally*>& addresses, int threads) {
    if (into->visitors != nullptr)
        AddVisitorTallies(into->visitors, visitors.data(), static_cast<int>(visitors.size()),
                          threads);
    else
        for (VisitorTally* tally : visitors) FreeVisitorTally(tally);
    // Address tallies are added one after another, in the order of the shares, while the visitor
    // tallies above go over in a single call.
    for (AddressTally* tally : addresses) {
        if (into->addresses != nullptr)
            AddAddressTally(into->addresses, tally);
        else
            FreeAddressTally(tally);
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
        // Stops at the shorter of the two lengths, so neither array is read or written past its
        // end.
        for (int32_t i = 0; i < into->dayCountsLen && i < share->dayCountsLen; i++) {
            into->dayCounts[i] += share->dayCounts[i];
            into->dayBytes[i] += share->dayBytes[i];
        }
    }
    // The two pointers keep their old values after this; the memset that ends each merge clears
    // them, and nothing may use them before that.
    free(share->dayCounts);
    free(share->dayBytes);
    for (int i = 0; i < kDaysInWeek; i++) {
        into->weekdayCounts[i] += share->weekdayCounts[i];
        into->weekdayBytes[i] += share->weekdayBytes[i];
    }
    for (int i = 0; i < kHoursInDay; i++) {
        into->hourCounts[i] += share->hourCounts[i];
        into->hourBytes[i] += share->hourBytes[i];
    }
    into->robotsLeftOut += share->robotsLeftOut;
    into->peopleLeftOut += share->peopleLeftOut;
    if (into->agents != nullptr && share->agents != nullptr)
        AddAgentTallies(into->agents, share->agents);
    free(share->agents);
    share->agents = nullptr;
    // Adding a visitor or address tally also hands over its ownership, so it is freed here only
    // when it is not added. Agent and vhost tallies stay with the share and are freed in both
    // cases.
    if (into->visitors != nullptr && share->visitors != nullptr)
        AddVisitorTally(into->visitors, share->visitors);
    else
        FreeVisitorTally(share->visitors);
    share->visitors = nullptr;
    if (into->addresses != nullptr && share->addresses != nullptr)
        AddAddressTally(into->addresses, share->addresses);
    else
        FreeAddressTally(share->addresses);
    share->addresses = nullptr;
    if (into->vhosts != nullptr && share->vhosts != nullptr)
        AddVhostTally(into->vhosts, share->vhosts);
    FreeVhostTally(share->vhosts);
    share->vhosts = nullptr;
}

// The brands and search phrases, after the lists; the share is then done.
static void MergeTallies(AnalysisState* into, AnalysisState* share) {
    // A local target keeps brands and phrases in its own record, to be passed on when it is merged
    // itself. Otherwise they go straight to the run's totals, which lie outside the record.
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
    FreeGroups(share);
    for (CountList& list : share->lists) destroy(list);
    for (CountListInfo* info : share->infos) free(info);
    FreeSectionCounters(share);
    SearchTallyFree(share->search);
    memset(share, 0, sizeof *share);
}

// Each pointer is set to null after its release, so the record can be freed again or fitted anew.
// The lists, their groups and the search tally are not touched.
void FreeSectionCounters(AnalysisState* state) {
    free(state->dayCounts);
    state->dayCounts = nullptr;
    free(state->dayBytes);
    state->dayBytes = nullptr;
    free(state->agents);
    state->agents = nullptr;
    FreeVisitorTally(state->visitors);
    state->visitors = nullptr;
    FreeAddressTally(state->addresses);
    state->addresses = nullptr;
    free(state->countries);
    state->countries = nullptr;
    FreeVhostTally(state->vhosts);
    state->vhosts = nullptr;
}

// The lists are independent of one another, and a merge that charges no
// memory accounting touches nothing but the lists it merges, so that each
// large one can be merged on a thread of its own with the same result.
static void MergeLists(AnalysisState* into, AnalysisState* const* shares, int count,
                       const ReportRequest* req, int threads, const HeadRows* const* heads) {
    int noCase[kListKinds];
    ListsNoCase(req, noCase);
    // Each large list is merged in a part of its own (which shares its
    // look-ups out further), the others together in one more part.
    int partOf[kListKinds];
    int parts = 0;
    for (int i = 0; i < kListKinds; i++) {
        // Into an empty list the share's chain moves over in one walk.
        CountList first = into->lists[i];
        // An empty target counts as just large enough, so the size of the shares alone decides
        // whether the list gets its own part.
        int32_t intoItems = first == nullptr ? kItemsWorthAThread : ListLength(first);
        int64_t shareItems = 0;
        // Summed in 64 bits, as many shares together may hold more items than an int32_t can
        // count.
        for (int s = 0; s < count; s++) shareItems += ListLength(shares[s]->lists[i]);
        partOf[i] =
            threads >= 2 && intoItems >= kItemsWorthAThread && shareItems >= kItemsWorthAThread
                ? parts++
                : -1;
    }
    // The small lists, marked -1, take the number after the last large one. If only URLs and
    // referrers are large, they get parts 0 and 1, the other five lists get part 2, and RunParts
    // is asked for 3 parts; with no large list everything is part 0.
    for (int& part : partOf) {
        if (part < 0) part = parts;
    }
    RunParts(parts + 1, [into, shares, count, &noCase, &partOf, threads, heads](int part) {
        // Each part has vectors of its own, and each list belongs to exactly one part, so no two
        // parts write to the same list, info or groups entry.
        std::vector<CountList*> lists(static_cast<size_t>(count));
        std::vector<CountListInfo**> infos(static_cast<size_t>(count));
        std::vector<ListGroups*> groups(static_cast<size_t>(count) + 1);
        for (int i = 0; i < kListKinds; i++) {
            if (partOf[i] != part) continue;
            // Slot 0 holds the target's groups and slot s + 1 those of share s. The records'
            // pointers are set to null because MergeList takes the groups over; a later FreeGroups
            // would otherwise free them twice.
            groups[0] = into->groups[i];
            into->groups[i] = nullptr;
            for (int s = 0; s < count; s++) {
                lists[static_cast<size_t>(s)] = &shares[s]->lists[i];
                infos[static_cast<size_t>(s)] = &shares[s]->infos[i];
                groups[static_cast<size_t>(s) + 1] = shares[s]->groups[i];
                shares[s]->groups[i] = nullptr;
            }
            MergeList(&into->lists[i], into->infos[i], lists.data(), infos.data(), groups.data(),
                      count, noCase[i], threads, heads != nullptr ? heads[i] : nullptr);
        }
    });
}

// The comparison the driver counts each list with, by ListIndex.
static void ListsNoCase(const ReportRequest* req, int (&noCase)[kListKinds]) {
    // Callers pass the array uninitialised, so each kind must be set here, and a new kind needs a
    // line of its own.
    noCase[ListIndex(ListKind::kUrls)] = UrlListNoCase(req);
    noCase[ListIndex(ListKind::kReferrers)] = 1;
    noCase[ListIndex(ListKind::kBrowsers)] = 0;
    noCase[ListIndex(ListKind::kBadUrls)] = 0;
    noCase[ListIndex(ListKind::kBadReferrers)] = 0;
    noCase[ListIndex(ListKind::kDomains)] = 0;
    noCase[ListIndex(ListKind::kDomainTypes)] = 1;
}

void GroupShareAhead(AnalysisState* share, const ReportRequest* req) {
    int noCase[kListKinds];
    ListsNoCase(req, noCase);
    for (int i = 0; i < kListKinds; i++) {
        // Groups from an earlier call are freed first, so the call can be repeated. The new ones
        // are made from the list as it stands, so this belongs after the share's last hit. Only a
        // merge of several shares uses them.
        FreeListGroups(share->groups[i]);
        share->groups[i] = ListGroupAhead(share->lists[i], noCase[i]);
    }
}

static void FreeGroups(AnalysisState* state) {
    // Loops by reference, so that the null lands in the record and not in a copy.
    for (ListGroups*& groups : state->groups) {
        FreeListGroups(groups);
        groups = nullptr;
    }
}

// b's high words count whole thousand millions, so they add as they are.
static SuperLong AddSuperLongs(SuperLong a, SuperLong b) {
    // The low words go first, so that their carry reaches the high word. With a = 1 high and
    // 700,000,000 low, and b = 2 high and 600,000,000 low, the first step gives 2 high and
    // 300,000,000 low, and b's high word makes it 4 high.
    SuperLong sum = SuperLongAdd(a, b.low);
    sum.high += b.high;
    return sum;
}

static void MergeList(CountList* into, CountListInfo* intoInfo, CountList** shares,
                      CountListInfo*** shareInfos, ListGroups** groups, int count, int noCase,
                      int threads, const HeadRows* head) {
    // A single share is merged without groups, so the target's and the share's are freed unused.
    if (count == 1) {
        FreeListGroups(groups[0]);
        FreeListGroups(groups[1]);
        ListMergeOnThreads(into, intoInfo, shares[0], *shareInfos[0], noCase, threads);
    } else {
        std::vector<CountListInfo*> infos(static_cast<size_t>(count));
        // ListMergeMany wants the info records themselves, while shareInfos holds the addresses of
        // the shares' pointers to them, hence the copy into a plain array.
        for (int s = 0; s < count; s++) infos[static_cast<size_t>(s)] = *shareInfos[s];
        ListMergeMany(into, intoInfo, shares, infos.data(), groups, count, noCase, threads, head);
    }
    // The merge needs the info records, so they are freed only now. The null is written through to
    // the share's own pointer, so that no freed record stays reachable from it.
    for (int s = 0; s < count; s++) {
        free(*shareInfos[s]);
        *shareInfos[s] = nullptr;
    }
}

}  // namespace tw
