// The countries section's counts per distinct client address.
#include "analysis/address_tally.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/big_block.h"

namespace tw {

// Tallies hits and bytes per distinct client address in three open-addressed tables, plus one pair
// of totals for hosts that are no address. While counting, a dotted host is found by its 64-bit
// key alone, and its text is read as an address only when that key is not in the table yet.
// Tallies filled separately are merged table by table. SettleAddresses must run after the last
// counting and merging and before ForEachAddress, which asserts that the host table is empty. A
// slot with zero hits is empty, and the lookups, growth and merging all rely on that.
static constexpr uint32_t kFirstCapacity = 64;
static constexpr uint64_t kMixPrime = 0x9E3779B97F4A7C15ull;

static void CountUndottedHost(AddressTally* tally, const HitRecord* hit);
static void AddHost(AddressTable<HostCount>* table, uint64_t key, uint32_t address, int32_t hits,
                    int64_t bytes);
static void GrowHosts(AddressTable<HostCount>* table);
static HostCount* HostSlotOf(HostCount* slots, uint32_t capacity, uint64_t key);
template <typename Count, typename Key>
static void AddToTable(AddressTable<Count>* table, const Key& address, uint64_t hash, int32_t hits,
                       int64_t bytes);
template <typename Count>
static void GrowTable(AddressTable<Count>* table);
template <typename Count, typename Key>
static Count* SlotOf(Count* slots, uint32_t capacity, const Key& address, uint64_t hash);
template <typename Count>
static void PutLargerFirst(AddressTable<Count>* first, AddressTable<Count>* second);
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
    // All zeros is a valid empty tally: each table has null slots and capacity 0, and takes its
    // first slots on its first insertion.
    return static_cast<AddressTally*>(CheckedCalloc(1, sizeof(AddressTally)));
}

void PrefetchAddress(const AddressTally* tally, uint64_t hostKey) {
    // Before the first dotted host there are no slots, and capacity - 1 would wrap round. The
    // final 1 asks for the line for writing, as CountAddress will add to it. Only the key's first
    // slot is fetched, not one further along its probe path.
    if (tally->hosts.slots != nullptr)
        __builtin_prefetch(&tally->hosts.slots[hostKey & (tally->hosts.capacity - 1)], 1);
}

void CountAddress(AddressTally* tally, const HitRecord* hit, uint64_t hostKey) {
    // Null means no table yet, and zero hits means a new key. Undotted hosts are never stored
    // here, so they go on to be read below.
    HostCount* host = HostSlotOf(tally->hosts.slots, tally->hosts.capacity, hostKey);
    if (host != nullptr && host->hits != 0) {
        host->hits++;
        host->bytes += hit->bytes;
        return;
    }
    uint32_t v4;
    // AddHost looks the slot up again, because it may grow the table and so invalidate the pointer
    // found above.
    if (ReadIpv4Address(hit->host, &v4))
        AddHost(&tally->hosts, hostKey, v4, 1, hit->bytes);
    else
        CountUndottedHost(tally, hit);
}

void AddAddressTally(AddressTally* into, AddressTally* share) {
    // The smaller of each two tables is poured into the larger, so that
    // the run's last merge, into an empty record, moves them whole.
    PutLargerFirst(&into->hosts, &share->hosts);
    // Each table is swapped on its own, which is harmless because the sums do not depend on which
    // side a count came from.
    PutLargerFirst(&into->v4, &share->v4);
    PutLargerFirst(&into->v6, &share->v6);
    // With an empty into, the swap has left share with capacity 0, so this loop does nothing.
    for (uint32_t s = 0; s < share->hosts.capacity; s++) {
        const HostCount& host = share->hosts.slots[s];
        if (host.hits != 0) AddHost(&into->hosts, host.key, host.address, host.hits, host.bytes);
    }
    into->otherHits += share->otherHits;
    into->otherBytes += share->otherBytes;
    AddTable(&into->v4, share->v4);
    AddTable(&into->v6, share->v6);
    // After the swaps share may own the slots that into held before, so this releases whichever
    // tables were poured out.
    FreeAddressTally(share);
}

void SettleAddresses(AddressTally* tally) {
    for (uint32_t s = 0; s < tally->hosts.capacity; s++) {
        const HostCount& host = tally->hosts.slots[s];
        if (host.hits != 0)
            AddToTable(&tally->v4, host.address, HashOf(host.address), host.hits, host.bytes);
    }
    ReleaseSlots(tally->hosts.slots, tally->hosts.capacity);
    // The slots are gone, so the table must read as empty: a later FreeAddressTally would
    // otherwise release them a second time.
    tally->hosts = AddressTable<HostCount>{nullptr, 0, 0};
}

void FreeAddressTally(AddressTally* tally) {
    if (tally == nullptr) return;
    ReleaseSlots(tally->hosts.slots, tally->hosts.capacity);
    ReleaseSlots(tally->v4.slots, tally->v4.capacity);
    ReleaseSlots(tally->v6.slots, tally->v6.capacity);
    free(tally);
}

// A host that is no dotted quad: an address written as IPv6 (an IPv4 one
// among them), or a name.
static void CountUndottedHost(AddressTally* tally, const HitRecord* hit) {
    uint8_t address[kAddressBytes];
    if (!ReadClientAddress(hit->host, address)) {
        tally->otherHits++;
        tally->otherBytes += hit->bytes;
    } else if (IsMappedIpv4(address)) {
        uint32_t v4;
        // A mapped address ends in its four IPv4 bytes. They are copied without reordering, and
        // ForEachAddress copies them back to the same offset.
        memcpy(&v4, address + 12, 4);
        AddToTable(&tally->v4, v4, HashOf(v4), 1, hit->bytes);
    } else {
        Ipv6Key v6;
        memcpy(v6.bytes, address, kAddressBytes);
        AddToTable(&tally->v6, v6, HashOf(v6), 1, hit->bytes);
    }
}

// The host table is the address tables' kind, keyed by the host's key,
// whose bits are mixed already.
static void AddHost(AddressTable<HostCount>* table, uint64_t key, uint32_t address, int32_t hits,
                    int64_t bytes) {
    // Growing comes before the lookup, so there is a table to probe and an empty slot to stop at.
    // At capacity 64 the 48th entry still fits (192 > 192 is false), while at 48 used the next
    // call doubles the table, even if its key is already there. The 64-bit arithmetic keeps the
    // products from overflowing.
    if ((static_cast<uint64_t>(table->used) + 1) * 4 > static_cast<uint64_t>(table->capacity) * 3)
        GrowHosts(table);
    HostCount* host = HostSlotOf(table->slots, table->capacity, key);
    // The hits passed in must not be 0, or the slot would be counted in used and still look empty.
    if (host->hits == 0) {
        host->key = key;
        host->address = address;
        table->used++;
    }
    host->hits += hits;
    host->bytes += bytes;
}

static void GrowHosts(AddressTable<HostCount>* table) {
    const uint32_t capacity = table->capacity == 0 ? kFirstCapacity : table->capacity * 2;
    HostCount* slots = TakeSlots<HostCount>(capacity);
    for (uint32_t s = 0; s < table->capacity; s++) {
        const HostCount& host = table->slots[s];
        // Every entry is placed anew because the mask has widened: key 70 starts at slot 6 of 64
        // but at slot 70 of 128.
        if (host.hits != 0) *HostSlotOf(slots, capacity, host.key) = host;
    }
    ReleaseSlots(table->slots, table->capacity);
    table->slots = slots;
    table->capacity = capacity;
}

// The key's slot, or the empty slot where it goes (null while the table
// has none): linear probing.
static HostCount* HostSlotOf(HostCount* slots, uint32_t capacity, uint64_t key) {
    if (capacity == 0) return nullptr;
    const uint32_t mask = capacity - 1;
    // The mask works as a remainder because the capacity is a power of two, and it wraps the probe
    // from the last slot to 0. Entries are never removed singly, so the first empty slot proves
    // that the key is absent.
    for (uint32_t s = static_cast<uint32_t>(key) & mask;; s = (s + 1) & mask) {
        HostCount* slot = &slots[s];
        if (slot->hits == 0 || slot->key == key) return slot;
    }
}

template <typename Count, typename Key>
static void AddToTable(AddressTable<Count>* table, const Key& address, uint64_t hash, int32_t hits,
                       int64_t bytes) {
    // SlotOf, unlike HostSlotOf, does not check for capacity 0, so this growth must come first; on
    // an empty table 4 > 0 forces it.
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
        // The hash is not stored in the slot, so it is worked out again from the address.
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
static void PutLargerFirst(AddressTable<Count>* first, AddressTable<Count>* second) {
    // Entries in use are compared, not capacities, since they decide how many insertions the merge
    // costs. The swap exchanges only the table records, so each block of slots keeps one owner.
    if (first->used >= second->used) return;
    const AddressTable<Count> smaller = *first;
    *first = *second;
    *second = smaller;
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
    // Zeroing is what marks every slot as empty.
    memset(block, 0, size_t{capacity} * sizeof(Count));
    return static_cast<Count*>(block);
}

template <typename Count>
static void ReleaseSlots(Count* slots, uint32_t capacity) {
    // The size is derived from the capacity, so slots and capacity must come from the same table.
    BigBlockRelease(slots, size_t{capacity} * sizeof(Count));
}

// The high bits of a multiplication by the golden ratio's constant.
static uint64_t HashOf(uint32_t address) {
    const uint64_t h = static_cast<uint64_t>(address) * kMixPrime;
    // Slots are chosen by the low bits, which in the product depend only on the address's low
    // bits: 64 and 128 would both land in slot 0 of 64. Folding in the upper half separates such
    // addresses.
    return h >> 32 ^ h;
}

static uint64_t HashOf(const Ipv6Key& address) {
    uint64_t high;
    uint64_t low;
    memcpy(&high, address.bytes, 8);
    memcpy(&low, address.bytes + 8, 8);
    // Only one half is multiplied, so two equal halves do not cancel out in the exclusive or. The
    // shifts below bring high bits down to where the slot is picked.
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
