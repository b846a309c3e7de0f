// The hits and bytes of each distinct client address, for the countries
// section: the country is looked up once per address after the counting,
// not once per hit. Addresses are kept as numbers, not as texts: IPv4 (most
// of a log's) in 4 bytes, IPv6 in 16. While counting, a dotted IPv4 host
// is found by its text's key (host_key.h), which the visitors' pairs have
// worked out anyway, and read as an address only the first time a share
// sees it: reading it cost as much as the rest of the section.
#pragma once

#include <cassert>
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
// A dotted IPv4 host by its text's key: a dotted quad is the one text of
// its address (no leading zeros, nothing after), so no two keys share an
// address.
struct HostCount {
    uint64_t key;  // HostKeyOf the host
    int64_t bytes;
    int32_t hits;
    uint32_t address;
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

// The addresses, and the hits whose host is no address. Dotted IPv4 hosts
// count in hosts; SettleAddresses moves them among the other IPv4
// addresses (those written as IPv6) once the counting is done.
struct AddressTally {
    AddressTable<HostCount> hosts;
    AddressTable<Ipv4Count> v4;
    AddressTable<Ipv6Count> v6;
    int32_t otherHits;
    int64_t otherBytes;
};

// A zeroed tally; a failed allocation ends the process.
AddressTally* NewAddressTally();

// A hit's slot among the dotted hosts asked for ahead of its counting, so
// that it comes in meanwhile. hostKey: HostKeyOf(hit->host).
void PrefetchAddress(const AddressTally* tally, uint64_t hostKey);

// Counts hit by its host: by its address, or in the other hits when the
// host is a name or absent. The host is the log's own text, whatever a
// DNS look-up made of it. hostKey: HostKeyOf(hit->host).
void CountAddress(AddressTally* tally, const HitRecord* hit, uint64_t hostKey);

// Adds *share to *into and frees share.
void AddAddressTally(AddressTally* into, AddressTally* share);

// Frees tally; null is ignored.
void FreeAddressTally(AddressTally* tally);

// Moves the dotted hosts' counts among the IPv4 addresses, so that an
// address written both ways is one; after it v4.used + v6.used is the
// number of distinct addresses.
void SettleAddresses(AddressTally* tally);

// Calls visit(address, hits, bytes) for every address of a settled tally,
// an IPv4 address in the 16-byte form ::ffff:a.b.c.d, in no particular
// order.
template <typename Visit>
void ForEachAddress(const AddressTally* tally, const Visit& visit) {
    assert(tally->hosts.used == 0);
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
