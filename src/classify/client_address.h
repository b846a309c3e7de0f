// Client addresses read as binary, for the country look-up: IPv4 in the
// IPv6 form ::ffff:a.b.c.d, so that one 16-byte key holds either.
#pragma once

#include <cstdint>

namespace tw {

constexpr int kAddressBytes = 16;

// Reads text as an IPv4 address in dotted decimal or an IPv6 address in
// the forms of RFC 4291 (no zone, no brackets, no prefix length) into
// address; 0 for any other text (a host name among them, or null).
int ReadClientAddress(const char* text, uint8_t (&address)[kAddressBytes]);

// Reads text as an IPv4 address in dotted decimal alone, as
// ReadClientAddress reads one, into v4 (the four bytes in their order, as
// memcpy reads them); 0 for any other text.
int ReadIpv4Address(const char* text, uint32_t* v4);

// An address in ::ffff:a.b.c.d is an IPv4 address.
int IsMappedIpv4(const uint8_t (&address)[kAddressBytes]);

// The address lies in a block that no registry gives a country: private
// networks, loopback, link-local, shared address space, documentation,
// multicast and the reserved blocks, of IPv4 and of IPv6.
int IsReservedAddress(const uint8_t (&address)[kAddressBytes]);

}  // namespace tw
