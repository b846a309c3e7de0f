// The per-host counters of the Virtual Hosts section and their merge.
#include "analysis/vhost_tally.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"

namespace tw {

// Counts hits and bytes per host in an open-addressed table with linear probing. Single hits and
// merged entries take the same path: the name is lower-cased and hashed, its slot is found, and
// the figures are added there. The table starts with a power of two and only doubles, because slot
// indexes are taken with a mask of capacity - 1.
static constexpr uint32_t kFirstCapacity = 16;

static uint32_t LowerCopyAndHash(char (&dst)[kFieldSize], const char* host);
static VhostEntry* FindSlot(VhostTally* tally, const char* name, uint32_t hash);
static void Grow(VhostTally* tally);
static void AddToHost(VhostTally* tally, const char* name, uint32_t hash, int32_t hits,
                      int64_t bytes);

int VhostSectionOn(const ReportRequest* req) {
    return req->vhosts.enabled != 0;
}

VhostTally* NewVhostTally() {
    VhostTally* tally = static_cast<VhostTally*>(CheckedCalloc(1, sizeof(VhostTally)));
    // Zeroed memory is what makes the slots free: an empty name marks one.
    tally->slots = static_cast<VhostEntry*>(CheckedCalloc(kFirstCapacity, sizeof(VhostEntry)));
    tally->capacity = kFirstCapacity;
    return tally;
}

void CountVhost(VhostTally* tally, const char* host, uint32_t bytes) {
    if (host == nullptr || host[0] == '\0') return;
    char name[kFieldSize];
    const uint32_t hash = LowerCopyAndHash(name, host);
    AddToHost(tally, name, hash, 1, bytes);
}

void AddVhostTally(VhostTally* into, const VhostTally* share) {
    for (uint32_t i = 0; i < share->capacity; i++) {
        const VhostEntry& entry = share->slots[i];
        if (entry.name[0] == '\0') continue;
        char name[kFieldSize];
        // Entries don't store their hash, so it is worked out again; the name is already lower
        // case and comes out unchanged.
        const uint32_t hash = LowerCopyAndHash(name, entry.name);
        AddToHost(into, name, hash, entry.hits, entry.bytes);
    }
}

void FreeVhostTally(VhostTally* tally) {
    if (tally == nullptr) return;
    free(tally->slots);
    free(tally);
}

// FNV-1a over the lower-cased copy.
static uint32_t LowerCopyAndHash(char (&dst)[kFieldSize], const char* host) {
    uint32_t hash = 2166136261u;
    size_t n = 0;
    for (; n < kFieldSize - 1 && host[n] != '\0'; n++) {
        char c = host[n];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        dst[n] = c;
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    dst[n] = '\0';
    return hash;
}

// The slot that holds name, or the free one where it belongs.
static VhostEntry* FindSlot(VhostTally* tally, const char* name, uint32_t hash) {
    const uint32_t mask = tally->capacity - 1;
    // No end condition is needed, since at least half the slots stay free. With 16 slots, hash
    // 0x2F starts at slot 15 and wraps to 0.
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        VhostEntry* slot = &tally->slots[i];
        if (slot->name[0] == '\0' || strcmp(slot->name, name) == 0) return slot;
    }
}

// Doubles the table once it is half full, so that a probe stays short.
static void Grow(VhostTally* tally) {
    VhostEntry* old = tally->slots;
    const uint32_t oldCapacity = tally->capacity;
    tally->capacity = oldCapacity * 2;
    tally->slots = static_cast<VhostEntry*>(CheckedCalloc(tally->capacity, sizeof(VhostEntry)));
    // Entries can't keep their positions, as the mask has changed: hash 0x1F sits at slot 15 of 16
    // but belongs at 31 of 32.
    for (uint32_t i = 0; i < oldCapacity; i++) {
        if (old[i].name[0] == '\0') continue;
        char name[kFieldSize];
        const uint32_t hash = LowerCopyAndHash(name, old[i].name);
        *FindSlot(tally, name, hash) = old[i];
    }
    free(old);
}

static void AddToHost(VhostTally* tally, const char* name, uint32_t hash, int32_t hits,
                      int64_t bytes) {
    VhostEntry* slot = FindSlot(tally, name, hash);
    if (slot->name[0] == '\0') {
        // With 16 slots the eighth host still fits (8 * 2 = 16); the ninth (18) doubles the table
        // first.
        if ((tally->used + 1) * 2 > tally->capacity) {
            Grow(tally);
            // Grow freed the array slot pointed into, so the search must be repeated.
            slot = FindSlot(tally, name, hash);
        }
        memcpy(slot->name, name, strlen(name) + 1);
        tally->used++;
    }
    slot->hits += hits;
    slot->bytes += bytes;
}

}  // namespace tw
