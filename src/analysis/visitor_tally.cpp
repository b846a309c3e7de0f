// The visitors section's per-day sets of address-and-agent hashes.
#include "analysis/visitor_tally.h"

#include <cstdlib>
#include <cstring>

#include "analysis/host_key.h"
#include "analysis/list_text_key.h"
#include "common/alloc.h"
#include "common/big_block.h"
#include "common/civil_day.h"
#include "common/request.h"
#include "common/run_parts.h"

namespace tw {

static constexpr uint32_t kFirstCapacity = 16;
static constexpr uint64_t kOtherPrime = 0xC2B2AE3D27D4EB4Full;

static uint64_t* TakeSlots(uint32_t capacity);
static void ReleaseSlots(uint64_t* slots, uint32_t capacity);
static void AddVisitorDay(VisitorDay* to, VisitorDay* from);
static void InsertVisitor(VisitorDay* day, uint64_t key);
static void GrowVisitorDay(VisitorDay* day);
static void PlaceKey(uint64_t* slots, uint32_t capacity, uint64_t key, uint32_t* visitors);

VisitorTally* NewVisitorTally(int32_t firstDay, int32_t days) {
    VisitorTally* tally = static_cast<VisitorTally*>(CheckedCalloc(1, sizeof(VisitorTally)));
    tally->firstDay = firstDay;
    tally->days = days;
    tally->perDay = static_cast<VisitorDay*>(
        CheckedCalloc(static_cast<size_t>(days > 0 ? days : 1), sizeof(VisitorDay)));
    return tally;
}

uint32_t AgentHashOf(const char* agent, size_t len) {
    return HashText(agent != nullptr ? agent : "", len, 0);
}

uint64_t VisitorKey(uint64_t hostKey, uint32_t agentHash) {
    // The agent's hash times an odd number keeps two agents of one host
    // apart whatever the host's hash; the finaliser is a bijection, so
    // nothing is lost after it.
    const uint64_t h = MixBits(hostKey + agentHash * kOtherPrime);
    // 0 marks an empty slot.
    return h != 0 ? h : 1;
}

VisitorAhead PrefetchVisitor(VisitorTally* tally, const HitRecord* hit, uint64_t hostKey,
                             uint32_t agentHash) {
    const struct tm& tm = hit->tm;
    if (tm.tm_mday != tally->lastMonthDay || tm.tm_mon != tally->lastMonth ||
        tm.tm_year != tally->lastYear) {
        tally->lastDay = DayNumberOf(tm) - tally->firstDay;
        tally->lastYear = tm.tm_year;
        tally->lastMonth = tm.tm_mon;
        tally->lastMonthDay = tm.tm_mday;
    }
    const int64_t day = tally->lastDay;
    if (day < 0 || day >= tally->days) return VisitorAhead{-1, 0};
    const uint64_t key = VisitorKey(hostKey, agentHash);
    const VisitorDay& counts = tally->perDay[day];
    if (counts.slots != nullptr)
        __builtin_prefetch(&counts.slots[static_cast<uint32_t>(key) & (counts.capacity - 1)], 1);
    return VisitorAhead{day, key};
}

void CountPrefetchedVisitor(VisitorTally* tally, const HitRecord* hit, const VisitorAhead& ahead) {
    if (ahead.day < 0) return;
    VisitorDay* counts = &tally->perDay[ahead.day];
    counts->hits++;
    counts->bytes += hit->bytes;
    InsertVisitor(counts, ahead.key);
}

void CountVisitor(VisitorTally* tally, const HitRecord* hit) {
    const size_t agentLen = hit->agent != nullptr ? strnlen(hit->agent, kFieldSize - 1) : 0;
    const uint32_t agentHash = AgentHashOf(hit->agent, agentLen);
    CountPrefetchedVisitor(tally, hit,
                           PrefetchVisitor(tally, hit, HostKeyOf(hit->host), agentHash));
}

void AddVisitorTally(VisitorTally* into, VisitorTally* share) {
    for (int32_t i = 0; i < into->days && i < share->days; i++)
        AddVisitorDay(&into->perDay[i], &share->perDay[i]);
    FreeVisitorTally(share);
}

void AddVisitorTallies(VisitorTally* into, VisitorTally* const* shares, int count, int threads) {
    // A run's last merge waits on this one thread unless the days go apart:
    // with a share or two per day, every day has some set to pour into
    // another.
    const int parts = into->days < threads ? into->days : threads;
    const uint32_t days = static_cast<uint32_t>(into->days);
    RunParts(parts > 1 ? parts : 1, [into, shares, count, parts, days](int part) {
        const int32_t first = static_cast<int32_t>(PartStart(days, part, parts));
        const int32_t end = static_cast<int32_t>(PartStart(days, part + 1, parts));
        for (int c = 0; c < count; c++) {
            const int32_t shareEnd = end < shares[c]->days ? end : shares[c]->days;
            for (int32_t i = first; i < shareEnd; i++)
                AddVisitorDay(&into->perDay[i], &shares[c]->perDay[i]);
        }
    });
    for (int c = 0; c < count; c++) FreeVisitorTally(shares[c]);
}

void FreeVisitorTally(VisitorTally* tally) {
    if (tally == nullptr) return;
    for (int32_t i = 0; i < tally->days; i++)
        ReleaseSlots(tally->perDay[i].slots, tally->perDay[i].capacity);
    free(tally->perDay);
    free(tally);
}

// from's figures into to, from's set emptied. The smaller set is poured
// into the larger; a day read by one thread only, as most are, moves over
// whole.
static void AddVisitorDay(VisitorDay* to, VisitorDay* from) {
    to->hits += from->hits;
    to->bytes += from->bytes;
    if (from->slots == nullptr) return;
    if (to->visitors < from->visitors) {
        const VisitorDay smaller = *to;
        to->slots = from->slots;
        to->capacity = from->capacity;
        to->visitors = from->visitors;
        from->slots = smaller.slots;
        from->capacity = smaller.capacity;
        from->visitors = smaller.visitors;
    }
    for (uint32_t s = 0; s < from->capacity; s++)
        if (from->slots[s] != 0) InsertVisitor(to, from->slots[s]);
    ReleaseSlots(from->slots, from->capacity);
    from->slots = nullptr;
    from->capacity = 0;
    from->visitors = 0;
}

// Large sets are big blocks: while many threads count, a table outgrown
// and unmapped would stop them all for a moment.
static uint64_t* TakeSlots(uint32_t capacity) {
    void* block = BigBlockTake(size_t{capacity} * sizeof(uint64_t));
    if (block == nullptr) OutOfMemory();
    memset(block, 0, size_t{capacity} * sizeof(uint64_t));
    return static_cast<uint64_t*>(block);
}

static void ReleaseSlots(uint64_t* slots, uint32_t capacity) {
    BigBlockRelease(slots, size_t{capacity} * sizeof(uint64_t));
}

// The set is kept at most three quarters full, so that a probe ends soon.
static void InsertVisitor(VisitorDay* day, uint64_t key) {
    if ((static_cast<uint64_t>(day->visitors) + 1) * 4 > static_cast<uint64_t>(day->capacity) * 3)
        GrowVisitorDay(day);
    PlaceKey(day->slots, day->capacity, key, &day->visitors);
}

static void GrowVisitorDay(VisitorDay* day) {
    const uint32_t capacity = day->capacity == 0 ? kFirstCapacity : day->capacity * 2;
    uint64_t* slots = TakeSlots(capacity);
    uint32_t visitors = 0;
    for (uint32_t s = 0; s < day->capacity; s++)
        if (day->slots[s] != 0) PlaceKey(slots, capacity, day->slots[s], &visitors);
    ReleaseSlots(day->slots, day->capacity);
    day->slots = slots;
    day->capacity = capacity;
}

// Linear probing from the key's own bits, which are already mixed.
static void PlaceKey(uint64_t* slots, uint32_t capacity, uint64_t key, uint32_t* visitors) {
    const uint32_t mask = capacity - 1;
    for (uint32_t s = static_cast<uint32_t>(key) & mask;; s = (s + 1) & mask) {
        if (slots[s] == key) return;
        if (slots[s] == 0) {
            slots[s] = key;
            (*visitors)++;
            return;
        }
    }
}

}  // namespace tw
