// The hits and bytes of each distinct client address, for the countries
// section: the country is looked up once per address after the counting,
// not once per hit. Addresses are kept as 16 bytes (IPv4 in the IPv6 form
// ::ffff:a.b.c.d), not as texts.
#pragma once

#include <cstdint>

#include "classify/client_address.h"
#include "logsource/hit_record.h"

namespace tw {

struct AddressCount {
    uint8_t address[kAddressBytes];
    int32_t hits;  // 0 marks an empty slot
    int64_t bytes;
};

// An open-addressed table of addresses, its capacity a power of two,
// grown by doubling; and the hits whose host is no address.
struct AddressTally {
    AddressCount* slots;
    uint32_t capacity;
    uint32_t addresses;
    int32_t otherHits;
    int64_t otherBytes;
};

// A zeroed tally; a failed allocation ends the process.
AddressTally* NewAddressTally();

// A hit's address read and hashed ahead of its counting, so that its slot
// comes in meanwhile; isAddress 0 when the host is a name or absent.
struct AddressAhead {
    int isAddress;
    uint8_t address[kAddressBytes];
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

}  // namespace tw
