// The countries section's counts per distinct client address.
#include "analysis/address_tally.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/big_block.h"

namespace tw {

static constexpr uint32_t kFirstCapacity = 64;
static constexpr uint64_t kMixPrime = 0x9E3779B97F4A7C15ull;

template <typename Count, typename Key>
static void AddToTable(AddressTable<Count>* table, const Key& address, uint64_t hash, int32_t hits,
                       int64_t bytes);
template <typename Count>
static void GrowTable(AddressTable<Count>* table);
template <typename Count, typename Key>
static Count* SlotOf(Count* slots, uint32_t capacity, const Key& address, uint64_t hash);
template <typename Count>
static void AddTable(AddressTable<Count>* into, const AddressTable<Count>& share);
template <typename Count>
static Count* TakeSlots(uint32_t capacity);
template <typename Count>
static void ReleaseSlots(Count* slots, uint32_t capacity);
static uint64_t HashOf(uint32_t address);
static uint64_t HashOf(const Ipv6Key& address);
static int SameAddress(uint32_t a, uint32_t b);
static int SameAddress(const Ipv6Key& a, const Ipv6Key& b);

AddressTally* NewAddressTally() {
    return static_cast<AddressTally*>(CheckedCalloc(1, sizeof(AddressTally)));
}

AddressAhead PrefetchAddress(const AddressTally* tally, const HitRecord* hit) {
    AddressAhead ahead = {};
    // Most hosts are IPv4 addresses: they are read straight into 4 bytes.
    if (ReadIpv4Address(hit->host, &ahead.v4)) {
        ahead.family = 4;
        ahead.hash = HashOf(ahead.v4);
        if (tally->v4.slots != nullptr)
            __builtin_prefetch(&tally->v4.slots[ahead.hash & (tally->v4.capacity - 1)], 1);
        return ahead;
    }
    uint8_t address[kAddressBytes];
    if (!ReadClientAddress(hit->host, address)) return ahead;
    if (IsMappedIpv4(address)) {
        ahead.family = 4;
        memcpy(&ahead.v4, address + 12, 4);
        ahead.hash = HashOf(ahead.v4);
    } else {
        ahead.family = 6;
        memcpy(ahead.v6.bytes, address, kAddressBytes);
        ahead.hash = HashOf(ahead.v6);
    }
    return ahead;
}

void CountPrefetchedAddress(AddressTally* tally, const HitRecord* hit, const AddressAhead& ahead) {
    if (ahead.family == 4) {
        AddToTable(&tally->v4, ahead.v4, ahead.hash, 1, hit->bytes);
    } else if (ahead.family == 6) {
        AddToTable(&tally->v6, ahead.v6, ahead.hash, 1, hit->bytes);
    } else {
        tally->otherHits++;
        tally->otherBytes += hit->bytes;
    }
}

void CountAddress(AddressTally* tally, const HitRecord* hit) {
    CountPrefetchedAddress(tally, hit, PrefetchAddress(tally, hit));
}

void AddAddressTally(AddressTally* into, AddressTally* share) {
    into->otherHits += share->otherHits;
    into->otherBytes += share->otherBytes;
    AddTable(&into->v4, share->v4);
    AddTable(&into->v6, share->v6);
    FreeAddressTally(share);
}

void FreeAddressTally(AddressTally* tally) {
    if (tally == nullptr) return;
    ReleaseSlots(tally->v4.slots, tally->v4.capacity);
    ReleaseSlots(tally->v6.slots, tally->v6.capacity);
    free(tally);
}

template <typename Count, typename Key>
static void AddToTable(AddressTable<Count>* table, const Key& address, uint64_t hash, int32_t hits,
                       int64_t bytes) {
    if ((static_cast<uint64_t>(table->used) + 1) * 4 > static_cast<uint64_t>(table->capacity) * 3)
        GrowTable(table);
    Count* slot = SlotOf(table->slots, table->capacity, address, hash);
    if (slot->hits == 0) {
        slot->address = address;
        table->used++;
    }
    slot->hits += hits;
    slot->bytes += bytes;
}

template <typename Count>
static void GrowTable(AddressTable<Count>* table) {
    const uint32_t capacity = table->capacity == 0 ? kFirstCapacity : table->capacity * 2;
    Count* slots = TakeSlots<Count>(capacity);
    for (uint32_t s = 0; s < table->capacity; s++) {
        const Count& count = table->slots[s];
        if (count.hits != 0) *SlotOf(slots, capacity, count.address, HashOf(count.address)) = count;
    }
    ReleaseSlots(table->slots, table->capacity);
    table->slots = slots;
    table->capacity = capacity;
}

// The address's slot, or the empty slot where it goes: linear probing.
template <typename Count, typename Key>
static Count* SlotOf(Count* slots, uint32_t capacity, const Key& address, uint64_t hash) {
    const uint32_t mask = capacity - 1;
    for (uint32_t s = static_cast<uint32_t>(hash) & mask;; s = (s + 1) & mask) {
        Count* slot = &slots[s];
        if (slot->hits == 0 || SameAddress(slot->address, address)) return slot;
    }
}

template <typename Count>
static void AddTable(AddressTable<Count>* into, const AddressTable<Count>& share) {
    for (uint32_t s = 0; s < share.capacity; s++) {
        const Count& count = share.slots[s];
        if (count.hits != 0)
            AddToTable(into, count.address, HashOf(count.address), count.hits, count.bytes);
    }
}

// Large tables are big blocks: while many threads count, a table outgrown
// and unmapped would stop them all for a moment.
template <typename Count>
static Count* TakeSlots(uint32_t capacity) {
    void* block = BigBlockTake(size_t{capacity} * sizeof(Count));
    if (block == nullptr) OutOfMemory();
    memset(block, 0, size_t{capacity} * sizeof(Count));
    return static_cast<Count*>(block);
}

template <typename Count>
static void ReleaseSlots(Count* slots, uint32_t capacity) {
    BigBlockRelease(slots, size_t{capacity} * sizeof(Count));
}

// The high bits of a multiplication by the golden ratio's constant.
static uint64_t HashOf(uint32_t address) {
    const uint64_t h = static_cast<uint64_t>(address) * kMixPrime;
    return h >> 32 ^ h;
}

static uint64_t HashOf(const Ipv6Key& address) {
    uint64_t high;
    uint64_t low;
    memcpy(&high, address.bytes, 8);
    memcpy(&low, address.bytes + 8, 8);
    uint64_t h = (high * kMixPrime) ^ low;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

static int SameAddress(uint32_t a, uint32_t b) {
    return a == b;
}

static int SameAddress(const Ipv6Key& a, const Ipv6Key& b) {
    return memcmp(a.bytes, b.bytes, kAddressBytes) == 0;
}

}  // namespace tw
