// Counting one hit of the range into a counting record.
#include "analysis/count_hit.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/address_tally.h"
#include "analysis/agent_tallies.h"
#include "analysis/host_key.h"
#include "analysis/list.h"
#include "analysis/vhost_tally.h"
#include "analysis/visitor_tally.h"
#include "classify/agent_verdict.h"
#include "classify/browser.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "classify/pattern.h"
#include "classify/truncate.h"
#include "common/bump_pool.h"
#include "common/civil_day.h"
#include "common/text.h"
#include "search/phrases.h"

namespace tw {

// The large lists' slots and items are asked for ahead of their counting,
// by the hash of each text; 0 for a list not asked.
struct Prefetched {
    uint32_t urlHash;
    size_t referrerLen;
    uint32_t referrerHash;
};

// The agent's length, read once for the sections that use it, and its
// hash (0 when the visitors section is off), which the browser list and
// the visitors' key share.
struct AgentFacts {
    size_t len;
    uint32_t hash;
};

static inline int PassesAccountFilters(const ReportRequest* req, const HitRecord* hit);
static inline int MatchesFind(const ReportRequest* req, const HitRecord* hit, size_t findLen,
                              char (&url)[kFieldSize], size_t* urlLen);
static inline int FileTypePasses(const ReportRequest* req, const AnalysisState* state,
                                 const HitRecord* hit);
static inline int LookUpBeforeFilter(const ReportRequest* req, char (&host)[kFieldSize],
                                     char** name);
static inline void PrefetchLargeLists(const ReportRequest* req, AnalysisState* state,
                                      const HitRecord* hit, const char* url, size_t urlLen,
                                      Prefetched* ahead);
static inline void CountBadRequest(const ReportRequest* req, AnalysisState* state,
                                   const HitRecord* hit);
static inline AgentFacts AgentFactsOf(const ReportRequest* req, const AnalysisState* state,
                                      const HitRecord* hit);
static inline uint64_t PrefetchVisitorTallies(AnalysisState* state, const HitRecord* hit,
                                              const AgentFacts& agent, VisitorAhead* visitor);
static inline void CountBrowser(AnalysisState* state, const HitRecord* hit,
                                const AgentFacts& agent);
static inline int CountAgentSections(const ReportRequest* req, AnalysisState* state,
                                     const HitRecord* hit, int fileTypeOk, const AgentFacts& agent);
static inline void CountRobot(AgentTallies* tallies, const HitRecord* hit, int robot);
static inline void CountStatus(AgentTallies* tallies, const HitRecord* hit);
static inline void CountFamilyAndSystem(AgentTallies* tallies, AgentVerdict verdict);
static inline void CountDomain(AnalysisState* state, char (&host)[kFieldSize]);
static inline void CountDomainType(AnalysisState* state, char (&host)[kFieldSize]);
static inline void CountTimes(const ReportRequest* req, AnalysisState* state, const struct tm* tm,
                              uint32_t bytes);
static inline void CountReferrer(const ReportRequest* req, AnalysisState* state,
                                 const HitRecord* hit, int fileTypeOk, const Prefetched* ahead);
static size_t CopyCutUrl(char (&dst)[kFieldSize], const char* url, size_t len, int cutQuery);
static int AgentBrands(const CountItem* item, const char* agent, size_t len);
static int SameTextNoCase(const char* a, const char* b);
static int CountSlashes(const char* text);

// The steps are inline helpers of this file: this runs once per hit, and
// their order is the order of the lists' work that the prefetches overlap.
void CountHit(const ReportRequest* req, AnalysisState* state, HitRecord* hit, size_t findLen) {
    assert(hit->url == nullptr || strlen(hit->url) == hit->urlLen);
    if (!PassesAccountFilters(req, hit) || !NotFilteredDomain(req, hit->host)) return;
    char url[kFieldSize];
    size_t urlLen = 0;
    if (!MatchesFind(req, hit, findLen, url, &urlLen)) return;
    const int fileTypeOk = FileTypePasses(req, state, hit);

    // The host goes through the domain reductions in a buffer of our own, so
    // that neither the line buffer nor a looked-up name is changed.
    char host[kFieldSize];
    const int hasHost = hit->host != nullptr ? 1 : 0;
    if (hasHost) CopyText(host, hit->host);
    char* name = nullptr;
    if (fileTypeOk && state->dnsMode == DnsMode::kEveryHit && hasHost &&
        !LookUpBeforeFilter(req, host, &name))
        return;
    const AgentFacts agent = AgentFactsOf(req, state, hit);
    if (state->agents != nullptr && !CountAgentSections(req, state, hit, fileTypeOk, agent)) {
        free(name);
        return;
    }

    if (fileTypeOk) {
        state->hits++;
        state->bytes = SuperLongAdd(state->bytes, hit->bytes);
        if (state->vhosts != nullptr) CountVhost(state->vhosts, hit->vhost, hit->bytes);
    }
    // The visitor's and the address's slots come in while the lists count.
    VisitorAhead visitor = {-1, 0};
    const uint64_t hostKey = fileTypeOk ? PrefetchVisitorTallies(state, hit, agent, &visitor) : 0;
    Prefetched ahead = {0, 0, 0};
    if (fileTypeOk) PrefetchLargeLists(req, state, hit, url, urlLen, &ahead);
    if (hit->status == 404) CountBadRequest(req, state, hit);
    if (fileTypeOk && req->browsers.enabled && hit->agent != nullptr)
        CountBrowser(state, hit, agent);
    if (fileTypeOk && state->dnsMode == DnsMode::kDomainListsOnly &&
        (req->domains.enabled || req->domainTypes.enabled) && hasHost && IsIpAddr(host)) {
        name = GetHostFromIP(host);
        if (name != nullptr) CopyText(host, name);
    }
    if (fileTypeOk && req->domains.enabled && hasHost) CountDomain(state, host);
    // The two large lists' slots have come in meanwhile: their items are
    // asked for now, for the counting at the end.
    ListPrefetchItem(*ListOf(state, ListKind::kUrls), ahead.urlHash);
    ListPrefetchItem(*ListOf(state, ListKind::kReferrers), ahead.referrerHash);
    if (fileTypeOk && req->domainTypes.enabled && hasHost) CountDomainType(state, host);
    if (fileTypeOk) CountTimes(req, state, &hit->tm, hit->bytes);
    CountReferrer(req, state, hit, fileTypeOk, &ahead);
    if (fileTypeOk && (req->requests.enabled || req->badUrls.enabled)) {
        if (req->requests.enabled) {
            AddTextOfLength(ListOf(state, ListKind::kUrls), InfoOf(state, ListKind::kUrls), url,
                            urlLen, ahead.urlHash, UrlListNoCase(req));
        }
        state->requestHits++;
    }
    if (fileTypeOk && state->visitors != nullptr)
        CountPrefetchedVisitor(state->visitors, hit, visitor);
    if (fileTypeOk && state->addresses != nullptr) CountAddress(state->addresses, hit, hostKey);
    free(name);
}

// The virtual host, realm and user restrictions, either case. A hit that
// names no host belongs to no one host's report.
static inline int PassesAccountFilters(const ReportRequest* req, const HitRecord* hit) {
    if (req->vhost[0] != '\0' && (hit->vhost == nullptr || !EqualNoCase(hit->vhost, req->vhost)))
        return 0;
    if (req->authRealm[0] != '\0' &&
        (hit->realm == nullptr || !EqualNoCase(hit->realm, req->authRealm)))
        return 0;
    if (req->authUser[0] != '\0' &&
        (hit->user == nullptr || !EqualNoCase(hit->user, req->authUser)))
        return 0;
    return 1;
}

// The find restriction; the URL cut for the URL list into url either way.
// The URL is cut once for both: cutting at the find path's length and then
// at the query gives the shorter of the two cuts, so the restriction ends
// the text there for its test and the list gets the whole cut URL back.
static inline int MatchesFind(const ReportRequest* req, const HitRecord* hit, size_t findLen,
                              char (&url)[kFieldSize], size_t* urlLen) {
    *urlLen = CopyCutUrl(url, hit->url, hit->urlLen, !req->showQuery);
    char findEnd = '\0';
    int findCut = req->subdirs && !req->findPattern && findLen < *urlLen ? 1 : 0;
    if (findCut) {
        findEnd = url[findLen];
        url[findLen] = '\0';
    }
    int matched;
    if (req->findCaseSensitive)
        matched = req->findPattern ? WildcardMatch(req->findPath, url) == 0
                                   : strcmp(url, req->findPath) == 0;
    else
        matched = req->findPattern ? WildcardMatchIgnoringCase(req->findPath, url) == 0
                                   : SameTextNoCase(url, req->findPath);
    if (!matched) return 0;
    if (findCut) url[findLen] = findEnd;
    return 1;
}

// 1 unless a file-type filter refuses the URL's type; a hit refused so
// still counts in the bad-URL and bad-referrer lists and the search phrases.
static inline int FileTypePasses(const ReportRequest* req, const AnalysisState* state,
                                 const HitRecord* hit) {
    // Without a file-type filter every type passes, so the type is not cut.
    if (!state->generalReports || req->filterFileTypes[0] == '\0') return 1;
    char fileType[kFieldSize];
    CopyText(fileType, hit->url);
    TruncateFileType(fileType);
    return NotFilteredFileType(req, fileType) ? 1 : 0;
}

// The look-up of every hit's host, before the domain filter sees the name;
// 0 when the filter refuses it. *name holds the look-up to free.
static inline int LookUpBeforeFilter(const ReportRequest* req, char (&host)[kFieldSize],
                                     char** name) {
    *name = GetHostFromIP(host);
    if (*name == nullptr) return 1;
    CopyText(host, *name);
    if (NotFilteredDomain(req, *name)) return 1;
    free(*name);
    *name = nullptr;
    return 0;
}

// The two large lists' table slots are asked for now, so that their
// misses overlap the work on the other lists (their items later).
static inline void PrefetchLargeLists(const ReportRequest* req, AnalysisState* state,
                                      const HitRecord* hit, const char* url, size_t urlLen,
                                      Prefetched* ahead) {
    if (req->requests.enabled)
        ahead->urlHash = ListPrefetch(*ListOf(state, ListKind::kUrls), url, urlLen);
    if (req->referrers.enabled && hit->referrer != nullptr) {
        ahead->referrerLen = strnlen(hit->referrer, kFieldSize - 1);
        ahead->referrerHash =
            ListPrefetch(*ListOf(state, ListKind::kReferrers), hit->referrer, ahead->referrerLen);
    }
}

// A 404 answer: its URL (with its referrer when asked) and its referrer.
static inline void CountBadRequest(const ReportRequest* req, AnalysisState* state,
                                   const HitRecord* hit) {
    if (req->badUrls.enabled)
        AddItem(ListOf(state, ListKind::kBadUrls), InfoOf(state, ListKind::kBadUrls), hit->url,
                req->badUrlReferrers ? hit->referrer : nullptr, nullptr, 0);
    if (req->badReferrers.enabled && hit->referrer != nullptr)
        AddItem(ListOf(state, ListKind::kBadReferrers), InfoOf(state, ListKind::kBadReferrers),
                hit->referrer, nullptr, nullptr, 0);
}

static inline AgentFacts AgentFactsOf(const ReportRequest* req, const AnalysisState* state,
                                      const HitRecord* hit) {
    AgentFacts agent = {0, 0};
    if (hit->agent != nullptr &&
        (req->browsers.enabled || state->agents != nullptr || state->visitors != nullptr))
        agent.len = strnlen(hit->agent, kFieldSize - 1);
    if (state->visitors != nullptr) agent.hash = AgentHashOf(hit->agent, agent.len);
    return agent;
}

// The host's key (0 when neither the visitors nor the countries are on),
// with the visitor's slot and the address's asked for ahead.
static inline uint64_t PrefetchVisitorTallies(AnalysisState* state, const HitRecord* hit,
                                              const AgentFacts& agent, VisitorAhead* visitor) {
    if (state->visitors == nullptr && state->addresses == nullptr) return 0;
    const uint64_t hostKey = HostKeyOf(hit->host);
    if (state->visitors != nullptr)
        *visitor = PrefetchVisitor(state->visitors, hit, hostKey, agent.hash);
    if (state->addresses != nullptr) PrefetchAddress(state->addresses, hostKey);
    return hostKey;
}

// The agent in the browser list and its brands: a share's own counters,
// else the module's. The list compares bytes, as AgentHashOf hashes them.
static inline void CountBrowser(AnalysisState* state, const HitRecord* hit,
                                const AgentFacts& agent) {
    const CountItem* agentItem =
        AddTextOfLength(ListOf(state, ListKind::kBrowsers), InfoOf(state, ListKind::kBrowsers),
                        hit->agent, agent.len, agent.hash, 0);
    int brands = AgentBrands(agentItem, hit->agent, agent.len);
    if (state->local)
        CountBrandsInto(brands, &state->msieCount, &state->navCount);
    else
        CountBrands(brands);
    state->browserHits++;
}

// The robots section, then the robots filter (0: the hit is left out of
// everything else), then the status and agent sections of a hit kept.
// Only a hit that passes the file-type filter is counted, as in the totals.
static inline int CountAgentSections(const ReportRequest* req, AnalysisState* state,
                                     const HitRecord* hit, int fileTypeOk,
                                     const AgentFacts& agent) {
    AgentTallies* tallies = state->agents;
    AgentVerdict verdict = {kNotRobot, 0, 0, 0};
    const int needsVerdict = req->robots.enabled || req->browserFamilies.enabled ||
                             req->systems.enabled || RobotsFilterOn(req);
    if (needsVerdict && hit->agent != nullptr) verdict = VerdictOfAgent(hit->agent, agent.len);
    const int isRobot = verdict.robot != kNotRobot;
    if (fileTypeOk && req->robots.enabled) CountRobot(tallies, hit, verdict.robot);
    if (isRobot ? req->robotsExcluded : req->robotsOnly) {
        if (fileTypeOk) (isRobot ? state->robotsLeftOut : state->peopleLeftOut)++;
        return 0;
    }
    if (!fileTypeOk) return 1;
    if (req->statusCodes.enabled) CountStatus(tallies, hit);
    if (hit->agent != nullptr && (req->browserFamilies.enabled || req->systems.enabled))
        CountFamilyAndSystem(tallies, verdict);
    return 1;
}

static inline void CountRobot(AgentTallies* tallies, const HitRecord* hit, int robot) {
    if (robot == kNotRobot) {
        tallies->peopleHits++;
        return;
    }
    tallies->robotHits++;
    tallies->robotCounts[robot]++;
    tallies->robotBytes[robot] += hit->bytes;
    LastVisit& last = tallies->robotLast[robot];
    if (hit->time > last.time) {
        last.time = hit->time;
        last.year = hit->tm.tm_year + 1900;
        last.month = hit->tm.tm_mon + 1;
        last.day = hit->tm.tm_mday;
    }
}

static inline void CountStatus(AgentTallies* tallies, const HitRecord* hit) {
    const int status = hit->status >= 100 && hit->status < kStatusSlots ? hit->status : kNoStatus;
    tallies->statusHits++;
    tallies->statusCounts[status]++;
    tallies->statusBytes[status] += hit->bytes;
}

static inline void CountFamilyAndSystem(AgentTallies* tallies, AgentVerdict verdict) {
    tallies->agentHits++;
    tallies->familyCounts[verdict.family]++;
    tallies->versionCounts[verdict.family][verdict.major]++;
    tallies->systemCounts[verdict.system]++;
}

// The host reduced to its network (an address) or its last significant
// domains (a name), in place.
static inline void CountDomain(AnalysisState* state, char (&host)[kFieldSize]) {
    if (IPaddress(host)) {
        TruncateIP(host);
    } else {
        char* lsd = TruncateLSD(host);
        if (lsd != nullptr && lsd != host) memmove(host, lsd, strlen(lsd) + 1);
    }
    AddItem(ListOf(state, ListKind::kDomains), InfoOf(state, ListKind::kDomains), host, nullptr,
            nullptr, 0);
    state->domainHits++;
}

// The host reduced to its top-level domain, in place.
static inline void CountDomainType(AnalysisState* state, char (&host)[kFieldSize]) {
    TruncateDomain(host, 1);
    CheckNumericHost(host, sizeof host);
    // Ignoring case: the report prints a type through the networks
    // look-up, which reads "com" and "COM" alike, so an exact list would
    // show one type in two rows with its hits split between them.
    AddItem(ListOf(state, ListKind::kDomainTypes), InfoOf(state, ListKind::kDomainTypes), host,
            nullptr, nullptr, 1);
    state->domainTypeHits++;
}

// The day, weekday and hour counters of the charts that are on.
static inline void CountTimes(const ReportRequest* req, AnalysisState* state, const struct tm* tm,
                              uint32_t bytes) {
    // The calendar day of the hit's own local fields: counting seconds
    // from the range start would move hits across a daylight-saving
    // change to the neighbouring day.
    int64_t day = req->dailyTotals ? DayNumberOf(*tm) - state->firstDay : -1;
    if (day >= 0 && day < state->dayCountsLen) {
        state->dayCounts[day]++;
        state->dayBytes[day] += bytes;
        state->dailyHits++;
    }
    if (req->hitsPerDayOfWeek && tm->tm_wday >= 0 && tm->tm_wday < kDaysInWeek) {
        state->weekdayCounts[tm->tm_wday]++;
        state->weekdayBytes[tm->tm_wday] += bytes;
        state->weekdayHits++;
    }
    if (req->hitsPerHour && tm->tm_hour >= 0 && tm->tm_hour < kHoursInDay) {
        state->hourCounts[tm->tm_hour]++;
        state->hourBytes[tm->tm_hour] += bytes;
        state->hourlyHits++;
    }
}

// The referrer's search phrases (whatever the file type) and the referrer
// list, past the referrer filter.
static inline void CountReferrer(const ReportRequest* req, AnalysisState* state,
                                 const HitRecord* hit, int fileTypeOk, const Prefetched* ahead) {
    if (hit->referrer == nullptr ||
        !(req->search.enabled || (req->referrers.enabled && fileTypeOk)) ||
        (req->filterReferrers && !NotFilteredDomain(req, hit->referrer)))
        return;
    if (req->search.enabled && strchr(hit->referrer, '?') != nullptr) {
        char copy[kFieldSize];
        CopyText(copy, hit->referrer);
        if (CountSlashes(copy) >= 3) CountSearchHitsInto(copy, state->search);
    }
    if (req->referrers.enabled && fileTypeOk) {
        AddTextOfLength(ListOf(state, ListKind::kReferrers), InfoOf(state, ListKind::kReferrers),
                        hit->referrer, ahead->referrerLen, ahead->referrerHash, 1);
        state->referrerHits++;
    }
}

// The brands of the agents counted last on this thread, by the address of
// each one's item in the browser list: a log's agents are few next to its
// hits, and the brands' scans of the whole agent were some 4% of the
// instructions of a run over 1M lines. Only an item of the pool is noted,
// whose address names its text until the pool is released (one of the
// allocator's may be freed by a reclaim and its address taken by another
// text); the pool's generation tells a release.
constexpr int kBrandMemoBits = 10;
struct BrandMemo {
    uint64_t generation;  // the pool's, plus one; 0: never used
    const CountItem* items[1 << kBrandMemoBits];
    uint8_t brands[1 << kBrandMemoBits];
};
static thread_local BrandMemo tBrandMemo;

// BrowserBrandsOf(agent), of an agent of len characters (at most 243 read)
// just counted as item.
static int AgentBrands(const CountItem* item, const char* agent, size_t len) {
    // A cut agent's item stands for every agent that starts as it does.
    if (item == nullptr || len >= kFieldSize - 1) return BrowserBrandsOf(agent);
    BrandMemo& memo = tBrandMemo;
    const uint64_t generation = BumpPoolGeneration() + 1;
    if (memo.generation != generation) {
        memset(memo.items, 0, sizeof memo.items);
        memo.generation = generation;
    }
    const size_t slot = static_cast<size_t>(
        (reinterpret_cast<uintptr_t>(item) >> 3) * 0x9e3779b97f4a7c15ULL >> (64 - kBrandMemoBits));
    if (memo.items[slot] == item) return memo.brands[slot];
    int brands = BrowserBrandsOf(agent);
    if (BumpPoolHolds(item)) {
        memo.items[slot] = item;
        memo.brands[slot] = static_cast<uint8_t>(brands);
    }
    return brands;
}

// CopyText, then TruncateCGI when cutQuery, of the len characters of url;
// the length of the copy.
static size_t CopyCutUrl(char (&dst)[kFieldSize], const char* url, size_t len, int cutQuery) {
    size_t n = 0;
    if (url != nullptr) {
        n = len < kFieldSize - 1 ? len : kFieldSize - 1;
        if (cutQuery) n = static_cast<size_t>(FindEitherByte(url, url, url + n, '?', '"') - url);
        memcpy(dst, url, n);
    }
    dst[n] = '\0';
    return n;
}

// EqualNoCase as the C locale reads it (ASCII letters only), without the
// library call, which costs more than the find path's few characters.
static int SameTextNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return 0;
        if (x == '\0') return 1;
    }
}

static int CountSlashes(const char* text) {
    int n = 0;
    for (const char* p = text; *p != '\0'; p++)
        if (*p == '/') n++;
    return n;
}

}  // namespace tw
