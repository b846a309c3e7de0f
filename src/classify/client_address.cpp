// Client addresses as 16 bytes, and the blocks no country holds. Some free
// databases give a private block the country of a registry's holder, so
// the look-up leaves those blocks out itself.
#include "classify/client_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace tw {

struct AddressBlock {
    uint8_t first[kAddressBytes];
    int prefixBits;  // of the 128
};

// IPv4 blocks are written in their mapped form: 96 bits more.
static const AddressBlock kReservedBlocks[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0}, 96 + 8},              // 0/8
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10}, 96 + 8},             // 10/8
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 100, 64}, 96 + 10},       // 100.64/10
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127}, 96 + 8},            // 127/8
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 169, 254}, 96 + 16},      // 169.254/16
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 172, 16}, 96 + 12},       // 172.16/12
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 0}, 96 + 24},     // 192.0.0/24
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2}, 96 + 24},     // 192.0.2/24
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 168}, 96 + 16},      // 192.168/16
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 198, 18}, 96 + 15},       // 198.18/15
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 198, 51, 100}, 96 + 24},  // 198.51.100/24
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 203, 0, 113}, 96 + 24},   // 203.0.113/24
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 224}, 96 + 3},            // 224/4, 240/4
    {{0}, 127},                                                           // ::/128, ::1
    {{0xFC}, 7},                                                          // fc00::/7
    {{0xFE, 0x80}, 10},                                                   // fe80::/10
    {{0xFF}, 8},                                                          // ff00::/8
    {{0x20, 0x01, 0x0D, 0xB8}, 32},                                       // 2001:db8::/32
};

static int ReadDottedQuad(const char* text, uint8_t (&v4)[4]);
static const char* ReadOctet(const char* p, uint8_t* octet);
static int InBlock(const uint8_t (&address)[kAddressBytes], const AddressBlock& block);

int ReadClientAddress(const char* text, uint8_t (&address)[kAddressBytes]) {
    if (text == nullptr) return 0;
    uint8_t v4[4];
    if (!ReadDottedQuad(text, v4))
        return strchr(text, ':') != nullptr && inet_pton(AF_INET6, text, address) == 1;
    memset(address, 0, 10);
    address[10] = 0xFF;
    address[11] = 0xFF;
    memcpy(address + 12, v4, 4);
    return 1;
}

int ReadIpv4Address(const char* text, uint32_t* v4) {
    uint8_t bytes[4];
    if (text == nullptr || !ReadDottedQuad(text, bytes)) return 0;
    memcpy(v4, bytes, 4);
    return 1;
}

int IsMappedIpv4(const uint8_t (&address)[kAddressBytes]) {
    static const uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return memcmp(address, kMappedPrefix, sizeof kMappedPrefix) == 0;
}

int IsReservedAddress(const uint8_t (&address)[kAddressBytes]) {
    for (const AddressBlock& block : kReservedBlocks)
        if (InBlock(address, block)) return 1;
    return 0;
}

// Four decimal numbers of 0 to 255 between three dots and nothing else; a
// number with a leading zero ("01") is refused, as inet_pton refuses it,
// and so is anything after the fourth. Every hit's host passes here, and
// the library's reader costs twice as much.
static int ReadDottedQuad(const char* text, uint8_t (&v4)[4]) {
    const char* p = text;
    for (int part = 0; part < 4; part++) {
        if (part > 0 && *p++ != '.') return 0;
        p = ReadOctet(p, &v4[part]);
        if (p == nullptr) return 0;
    }
    return *p == '\0';
}

// One number of 0 to 255 of one to three digits at p, no leading zero;
// the character after it, or null. A byte is read only after a digit, so
// never past the text's end.
static const char* ReadOctet(const char* p, uint8_t* octet) {
    const unsigned first = static_cast<unsigned char>(p[0]) - '0';
    if (first > 9) return nullptr;
    const unsigned second = static_cast<unsigned char>(p[1]) - '0';
    if (second > 9) {
        *octet = static_cast<uint8_t>(first);
        return p + 1;
    }
    if (first == 0) return nullptr;
    const unsigned third = static_cast<unsigned char>(p[2]) - '0';
    if (third > 9) {
        *octet = static_cast<uint8_t>(first * 10 + second);
        return p + 2;
    }
    const unsigned value = first * 100 + second * 10 + third;
    if (value > 255) return nullptr;
    *octet = static_cast<uint8_t>(value);
    return p + 3;
}

static int InBlock(const uint8_t (&address)[kAddressBytes], const AddressBlock& block) {
    const int whole = block.prefixBits / 8;
    if (memcmp(address, block.first, static_cast<size_t>(whole)) != 0) return 0;
    const int rest = block.prefixBits % 8;
    if (rest == 0) return 1;
    const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (address[whole] & mask) == (block.first[whole] & mask);
}

}  // namespace tw
