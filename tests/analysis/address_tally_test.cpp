// The countries' addresses: each distinct address once, however it is
// written and however the hits are shared out between tallies.
#include "analysis/address_tally.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/host_key.h"

namespace tw {
namespace {

struct Hit {
    const char* host;
    uint32_t bytes;
};

const Hit kHits[] = {
    {"192.0.2.1", 10},          {"192.0.2.1", 20},
    {"::ffff:192.0.2.1", 5},  // the same address written as IPv6
    {"198.51.100.7", 1},        {"2001:db8::1", 2},
    {"2001:0db8:0::1", 3},                          // the same IPv6 address, written long
    {"host.example", 100},      {"01.2.3.4", 100},  // a leading zero: no address
    {"192.0.2.1.example", 100}, {nullptr, 100},
};

void Count(AddressTally* tally, const Hit& hit) {
    HitRecord record;
    memset(&record, 0, sizeof record);
    record.host = const_cast<char*>(hit.host);
    record.bytes = hit.bytes;
    CountAddress(tally, &record, HostKeyOf(hit.host));
}

// address bytes as text -> {hits, bytes}
std::map<std::string, std::pair<int32_t, int64_t>> AddressesOf(const AddressTally* tally) {
    std::map<std::string, std::pair<int32_t, int64_t>> seen;
    ForEachAddress(tally, [&seen](const uint8_t(&address)[kAddressBytes], int32_t hits,
                                  int64_t bytes) {
        seen[std::string(reinterpret_cast<const char*>(address), kAddressBytes)] = {hits, bytes};
    });
    return seen;
}

std::string Mapped(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[kAddressBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d};
    return std::string(reinterpret_cast<const char*>(bytes), kAddressBytes);
}

TEST(AddressTallyTest, CountsEachAddressOnceHoweverWritten) {
    AddressTally* tally = NewAddressTally();
    for (const Hit& hit : kHits) Count(tally, hit);
    SettleAddresses(tally);
    EXPECT_EQ(tally->v4.used, 2u);
    EXPECT_EQ(tally->v6.used, 1u);
    EXPECT_EQ(tally->otherHits, 4);
    EXPECT_EQ(tally->otherBytes, 400);
    const auto seen = AddressesOf(tally);
    ASSERT_EQ(seen.count(Mapped(192, 0, 2, 1)), 1u);
    EXPECT_EQ(seen.at(Mapped(192, 0, 2, 1)), std::make_pair(3, int64_t{35}));
    EXPECT_EQ(seen.at(Mapped(198, 51, 100, 7)), std::make_pair(1, int64_t{1}));
    FreeAddressTally(tally);
}

// Every hit in one tally, or dealt out over three merged one after the
// other (hosts seen by one share and by several), gives the same
// addresses; enough of them that every table grows.
TEST(AddressTallyTest, MergedSharesEqualOneTally) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 3000; i++)
        hosts.push_back(i % 10 == 9
                            ? "2001:db8::" + std::to_string(i % 700)
                            : "10." + std::to_string(i % 7) + ".0." + std::to_string(i % 251));
    AddressTally* whole = NewAddressTally();
    AddressTally* shares[3] = {NewAddressTally(), NewAddressTally(), NewAddressTally()};
    for (int i = 0; i < 3000; i++) {
        const Hit hit = {hosts[static_cast<size_t>(i)].c_str(), static_cast<uint32_t>(i)};
        Count(whole, hit);
        Count(shares[i < 2000 ? i % 2 : 2], hit);
    }
    AddressTally* merged = NewAddressTally();
    for (AddressTally* share : shares) AddAddressTally(merged, share);
    SettleAddresses(whole);
    SettleAddresses(merged);
    EXPECT_EQ(merged->v4.used, whole->v4.used);
    EXPECT_EQ(merged->v6.used, whole->v6.used);
    EXPECT_GT(whole->v4.used, 1000u);
    EXPECT_EQ(AddressesOf(merged), AddressesOf(whole));
    FreeAddressTally(whole);
    FreeAddressTally(merged);
}

}  // namespace
}  // namespace tw
