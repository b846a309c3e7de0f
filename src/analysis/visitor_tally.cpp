// The visitors section's per-day sets of address-and-agent hashes.
#include "analysis/visitor_tally.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/civil_day.h"
#include "common/request.h"

namespace tw {

static constexpr uint32_t kFirstCapacity = 16;
static constexpr uint64_t kMixPrime = 0x9E3779B97F4A7C15ull;

static void InsertVisitor(VisitorDay* day, uint64_t key);
static void GrowVisitorDay(VisitorDay* day);
static void PlaceKey(uint64_t* slots, uint32_t capacity, uint64_t key, uint32_t* visitors);
static uint64_t HashText(uint64_t h, const char* text);
static uint64_t MixBits(uint64_t h);

VisitorTally* NewVisitorTally(int32_t firstDay, int32_t days) {
    VisitorTally* tally = static_cast<VisitorTally*>(CheckedCalloc(1, sizeof(VisitorTally)));
    tally->firstDay = firstDay;
    tally->days = days;
    tally->perDay = static_cast<VisitorDay*>(
        CheckedCalloc(static_cast<size_t>(days > 0 ? days : 1), sizeof(VisitorDay)));
    return tally;
}

uint64_t VisitorKey(const char* host, const char* agent) {
    // The separator keeps "a" + "bc" apart from "ab" + "c".
    uint64_t h = HashText(kMixPrime, host);
    h = MixBits(h ^ 0xFF);
    h = MixBits(HashText(h, agent));
    // 0 marks an empty slot.
    return h != 0 ? h : 1;
}

void CountVisitor(VisitorTally* tally, const HitRecord* hit) {
    const int64_t day = DayNumberOf(hit->tm) - tally->firstDay;
    if (day < 0 || day >= tally->days) return;
    VisitorDay* counts = &tally->perDay[day];
    counts->hits++;
    counts->bytes += hit->bytes;
    InsertVisitor(counts, VisitorKey(hit->host, hit->agent));
}

void AddVisitorTally(VisitorTally* into, VisitorTally* share) {
    for (int32_t i = 0; i < into->days && i < share->days; i++) {
        VisitorDay* to = &into->perDay[i];
        VisitorDay* from = &share->perDay[i];
        to->hits += from->hits;
        to->bytes += from->bytes;
        if (from->slots == nullptr) continue;
        // A day read by one thread only, as most are, moves over whole.
        if (to->slots == nullptr) {
            to->slots = from->slots;
            to->capacity = from->capacity;
            to->visitors = from->visitors;
            from->slots = nullptr;
            continue;
        }
        for (uint32_t s = 0; s < from->capacity; s++)
            if (from->slots[s] != 0) InsertVisitor(to, from->slots[s]);
    }
    FreeVisitorTally(share);
}

void FreeVisitorTally(VisitorTally* tally) {
    if (tally == nullptr) return;
    for (int32_t i = 0; i < tally->days; i++) free(tally->perDay[i].slots);
    free(tally->perDay);
    free(tally);
}

// The set is kept at most three quarters full, so that a probe ends soon.
static void InsertVisitor(VisitorDay* day, uint64_t key) {
    if ((static_cast<uint64_t>(day->visitors) + 1) * 4 > static_cast<uint64_t>(day->capacity) * 3)
        GrowVisitorDay(day);
    PlaceKey(day->slots, day->capacity, key, &day->visitors);
}

static void GrowVisitorDay(VisitorDay* day) {
    const uint32_t capacity = day->capacity == 0 ? kFirstCapacity : day->capacity * 2;
    uint64_t* slots = static_cast<uint64_t*>(CheckedCalloc(capacity, sizeof(uint64_t)));
    uint32_t visitors = 0;
    for (uint32_t s = 0; s < day->capacity; s++)
        if (day->slots[s] != 0) PlaceKey(slots, capacity, day->slots[s], &visitors);
    free(day->slots);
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

// Eight bytes at a time: an agent of a hundred characters costs a dozen
// multiplications, not a hundred.
static uint64_t HashText(uint64_t h, const char* text) {
    const size_t len = text != nullptr ? strnlen(text, kFieldSize - 1) : 0;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, 8);
        h = (h ^ word) * kMixPrime;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    if (len > i) memcpy(&tail, text + i, len - i);
    h = (h ^ tail ^ (static_cast<uint64_t>(len) << 56)) * kMixPrime;
    return h ^ (h >> 31);
}

// MurmurHash3's 64-bit finaliser: every input bit reaches every output
// bit.
static uint64_t MixBits(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace tw
