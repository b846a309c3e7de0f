// The countries section's counts per distinct client address.
#include "analysis/address_tally.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"

namespace tw {

static constexpr uint32_t kFirstCapacity = 64;

static void AddToAddress(AddressTally* tally, const uint8_t (&address)[kAddressBytes],
                         uint64_t hash, int32_t hits, int64_t bytes);
static void GrowAddressTally(AddressTally* tally);
static AddressCount* SlotOf(AddressCount* slots, uint32_t capacity,
                            const uint8_t (&address)[kAddressBytes], uint64_t hash);
static uint64_t HashAddress(const uint8_t (&address)[kAddressBytes]);

AddressTally* NewAddressTally() {
    return static_cast<AddressTally*>(CheckedCalloc(1, sizeof(AddressTally)));
}

AddressAhead PrefetchAddress(const AddressTally* tally, const HitRecord* hit) {
    AddressAhead ahead = {};
    ahead.isAddress = ReadClientAddress(hit->host, ahead.address);
    if (!ahead.isAddress) return ahead;
    ahead.hash = HashAddress(ahead.address);
    if (tally->slots != nullptr)
        __builtin_prefetch(&tally->slots[static_cast<uint32_t>(ahead.hash) & (tally->capacity - 1)],
                           1);
    return ahead;
}

void CountPrefetchedAddress(AddressTally* tally, const HitRecord* hit, const AddressAhead& ahead) {
    if (!ahead.isAddress) {
        tally->otherHits++;
        tally->otherBytes += hit->bytes;
        return;
    }
    AddToAddress(tally, ahead.address, ahead.hash, 1, hit->bytes);
}

void CountAddress(AddressTally* tally, const HitRecord* hit) {
    CountPrefetchedAddress(tally, hit, PrefetchAddress(tally, hit));
}

void AddAddressTally(AddressTally* into, AddressTally* share) {
    into->otherHits += share->otherHits;
    into->otherBytes += share->otherBytes;
    for (uint32_t s = 0; s < share->capacity; s++) {
        const AddressCount& count = share->slots[s];
        if (count.hits != 0)
            AddToAddress(into, count.address, HashAddress(count.address), count.hits, count.bytes);
    }
    FreeAddressTally(share);
}

void FreeAddressTally(AddressTally* tally) {
    if (tally == nullptr) return;
    free(tally->slots);
    free(tally);
}

// The table is kept at most three quarters full.
static void AddToAddress(AddressTally* tally, const uint8_t (&address)[kAddressBytes],
                         uint64_t hash, int32_t hits, int64_t bytes) {
    if ((static_cast<uint64_t>(tally->addresses) + 1) * 4 >
        static_cast<uint64_t>(tally->capacity) * 3)
        GrowAddressTally(tally);
    AddressCount* slot = SlotOf(tally->slots, tally->capacity, address, hash);
    if (slot->hits == 0) {
        memcpy(slot->address, address, kAddressBytes);
        tally->addresses++;
    }
    slot->hits += hits;
    slot->bytes += bytes;
}

static void GrowAddressTally(AddressTally* tally) {
    const uint32_t capacity = tally->capacity == 0 ? kFirstCapacity : tally->capacity * 2;
    AddressCount* slots = static_cast<AddressCount*>(CheckedCalloc(capacity, sizeof(AddressCount)));
    for (uint32_t s = 0; s < tally->capacity; s++) {
        const AddressCount& count = tally->slots[s];
        if (count.hits != 0)
            *SlotOf(slots, capacity, count.address, HashAddress(count.address)) = count;
    }
    free(tally->slots);
    tally->slots = slots;
    tally->capacity = capacity;
}

// The address's slot, or the empty slot where it goes: linear probing.
static AddressCount* SlotOf(AddressCount* slots, uint32_t capacity,
                            const uint8_t (&address)[kAddressBytes], uint64_t hash) {
    const uint32_t mask = capacity - 1;
    for (uint32_t s = static_cast<uint32_t>(hash) & mask;; s = (s + 1) & mask) {
        AddressCount* slot = &slots[s];
        if (slot->hits == 0 || memcmp(slot->address, address, kAddressBytes) == 0) return slot;
    }
}

static uint64_t HashAddress(const uint8_t (&address)[kAddressBytes]) {
    uint64_t high;
    uint64_t low;
    memcpy(&high, address, 8);
    memcpy(&low, address + 8, 8);
    uint64_t h = (high * 0x9E3779B97F4A7C15ull) ^ low;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

}  // namespace tw
