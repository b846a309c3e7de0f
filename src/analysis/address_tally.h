// The hits and bytes of each distinct client address, for the countries
// section: the country is looked up once per address after the counting,
// not once per hit. Addresses are kept as numbers, not as texts: IPv4 (most
// of a log's) in 4 bytes, so that an address costs 16 bytes in each share
// that sees it, IPv6 in 16.
#pragma once

#include <cstdint>
#include <cstring>

#include "classify/client_address.h"
#include "logsource/hit_record.h"

namespace tw {

struct Ipv6Key {
    uint8_t bytes[kAddressBytes];
};

// One address's figures; hits 0 marks an empty slot.
struct Ipv4Count {
    uint32_t address;  // the four bytes in their order, as memcpy reads them
    int32_t hits;
    int64_t bytes;
};
struct Ipv6Count {
    Ipv6Key address;
    int32_t hits;
    int64_t bytes;
};

// An open-addressed table, its capacity a power of two (0 while empty),
// grown by doubling, at most three quarters full.
template <typename Count>
struct AddressTable {
    Count* slots;
    uint32_t capacity;
    uint32_t used;
};

// The addresses, and the hits whose host is no address.
struct AddressTally {
    AddressTable<Ipv4Count> v4;
    AddressTable<Ipv6Count> v6;
    int32_t otherHits;
    int64_t otherBytes;
};

// A zeroed tally; a failed allocation ends the process.
AddressTally* NewAddressTally();

// A hit's address read and hashed ahead of its counting, so that its slot
// comes in meanwhile; family 0 when the host is a name or absent, else 4
// or 6.
struct AddressAhead {
    int family;
    uint32_t v4;
    Ipv6Key v6;
    uint64_t hash;
};
AddressAhead PrefetchAddress(const AddressTally* tally, const HitRecord* hit);

// Counts hit by its host: by its address, or in the other hits when the
// host is a name or absent. The host is the log's own text, whatever a
// DNS look-up made of it. ahead is PrefetchAddress(tally, hit), with no
// other hit counted in between.
void CountPrefetchedAddress(AddressTally* tally, const HitRecord* hit, const AddressAhead& ahead);
// Both steps at once.
void CountAddress(AddressTally* tally, const HitRecord* hit);

// Adds *share to *into and frees share.
void AddAddressTally(AddressTally* into, AddressTally* share);

// Frees tally; null is ignored.
void FreeAddressTally(AddressTally* tally);

// Calls visit(address, hits, bytes) for every address of tally, an IPv4
// address in the 16-byte form ::ffff:a.b.c.d, in no particular order.
template <typename Visit>
void ForEachAddress(const AddressTally* tally, const Visit& visit) {
    uint8_t address[kAddressBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    for (uint32_t s = 0; s < tally->v4.capacity; s++) {
        const Ipv4Count& count = tally->v4.slots[s];
        if (count.hits == 0) continue;
        memcpy(address + 12, &count.address, 4);
        visit(address, count.hits, count.bytes);
    }
    for (uint32_t s = 0; s < tally->v6.capacity; s++) {
        const Ipv6Count& count = tally->v6.slots[s];
        if (count.hits != 0) visit(count.address.bytes, count.hits, count.bytes);
    }
}

}  // namespace tw
