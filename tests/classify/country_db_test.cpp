// Client addresses and their countries, read from the free database that
// scripts/install-country-db installs (TW_COUNTRY_DB).
#include "classify/country_db.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classify/client_address.h"
#include "classify/country_names.h"

namespace tw {
namespace {

// Each row gives a text, whether it must be read, and whether the result counts as IPv4. The
// refused rows include near misses: a trailing blank, a zone suffix and brackets each make an
// otherwise good address unreadable.
TEST(ClientAddressTest, ReadsAddressesAndRefusesOtherTexts) {
    const struct {
        const char* text;
        int read;
        int ipv4;
    } cases[] = {
        {"8.8.8.8", 1, 1},
        {"255.255.255.255", 1, 1},
        {"::ffff:8.8.8.8", 1, 1},
        {"2001:db8::1", 1, 0},
        {"::1", 1, 0},
        {"8.8.8", 0, 0},
        {"8.8.8.256", 0, 0},
        {"8.8.8.8 ", 0, 0},
        {"fe80::1%eth0", 0, 0},
        {"[2001:db8::1]", 0, 0},
        {"host.example.com", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t address[kAddressBytes];
        EXPECT_EQ(ReadClientAddress(c.text, address), c.read) << c.text;
        // The array starts uninitialized, so its bytes are looked at only for texts that should
        // have been read.
        if (c.read) {
            EXPECT_EQ(IsMappedIpv4(address), c.ipv4) << c.text;
        }
        // The IPv4 reader alone takes the dotted quads and nothing else.
        uint32_t v4 = 0;
        const int dotted = c.read && c.ipv4 && strchr(c.text, ':') == nullptr;
        EXPECT_EQ(ReadIpv4Address(c.text, &v4), dotted) << c.text;
        if (dotted) {
            // An IPv4 address sits in bytes 12 to 15 of the long form. The comparison is of raw
            // bytes, so v4 has to hold them in the same order as the array, not as a host-order
            // number.
            EXPECT_EQ(memcmp(&v4, address + 12, 4), 0) << c.text;
        }
    }
    uint8_t address[kAddressBytes];
    EXPECT_EQ(ReadClientAddress(nullptr, address), 0);
    uint32_t v4 = 0;
    EXPECT_EQ(ReadIpv4Address(nullptr, &v4), 0);
}

TEST(ClientAddressTest, ReservedBlocksAtTheirEdges) {
    const struct {
        const char* text;
        int reserved;
    } cases[] = {
        {"10.0.0.0", 1},
        {"10.255.255.255", 1},
        {"11.0.0.0", 0},
        {"172.15.255.255", 0},
        {"172.16.0.0", 1},
        {"172.31.255.255", 1},
        {"172.32.0.0", 0},
        {"192.168.1.1", 1},
        {"100.63.255.255", 0},
        {"100.64.0.1", 1},
        {"100.127.255.255", 1},
        {"100.128.0.0", 0},
        {"127.0.0.1", 1},
        {"169.254.1.1", 1},
        {"223.255.255.255", 0},
        {"224.0.0.1", 1},
        {"255.255.255.255", 1},
        {"8.8.8.8", 0},
        {"::", 1},
        {"::1", 1},
        {"::2", 0},
        {"fc00::1", 1},
        {"fdff::1", 1},
        {"fe00::1", 0},
        {"fe80::1", 1},
        {"febf::1", 1},
        {"fec0::1", 0},
        {"ff02::1", 1},
        {"2001:db8::1", 1},
        {"2001:4860:4860::8888", 0},
    };
    for (const auto& c : cases) {
        uint8_t address[kAddressBytes];
        // Asserted, because a failed read would leave IsReservedAddress judging uninitialized
        // bytes.
        ASSERT_TRUE(ReadClientAddress(c.text, address)) << c.text;
        EXPECT_EQ(IsReservedAddress(address), c.reserved) << c.text;
    }
}

TEST(CountryNamesTest, NamesOfCodes) {
    EXPECT_STREQ(CountryNameOfCode("AD"), "Andorra");
    EXPECT_STREQ(CountryNameOfCode("DE"), "Germany");
    EXPECT_STREQ(CountryNameOfCode("ZW"), "Zimbabwe");
    // Codes match in upper case only; the lookup does not fold case.
    EXPECT_EQ(CountryNameOfCode("de"), nullptr);
    EXPECT_EQ(CountryNameOfCode("XX"), nullptr);
    // The whole text must be the code: "DEU" is not cut down to "DE".
    EXPECT_EQ(CountryNameOfCode("DEU"), nullptr);
    EXPECT_EQ(CountryNameOfCode(""), nullptr);
}

// An unreadable text yields a phrase that no expected code equals, so a mistyped row cannot pass
// for an unknown country, whose code is "".
std::string CodeOf(const CountryDb* db, const char* text) {
    uint8_t address[kAddressBytes];
    if (!ReadClientAddress(text, address)) return "not an address";
    CountryOfAddress country;
    LookUpCountry(db, address, &country);
    return country.code;
}

// Well-known public resolvers and registries, IPv4 and IPv6; private and
// reserved addresses are unknown whatever the database says of them.
TEST(CountryDbTest, CountriesOfWellKnownAddresses) {
    char reason[kCountryReasonSize] = "";
    CountryDb* db = OpenCountryDb(TW_COUNTRY_DB, reason);
    // Stops here when the open fails, so the lookups below never get a null database.
    ASSERT_NE(db, nullptr) << TW_COUNTRY_DB << ": " << reason
                           << " (scripts/install-country-db installs it)";
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"8.8.8.8", "US"},        {"2001:4860:4860::8888", "US"},
        {"193.0.6.139", "NL"},    {"2001:67c:2e8:22::c100:68b", "NL"},
        {"::ffff:8.8.8.8", "US"}, {"10.1.2.3", ""},
        {"192.168.1.1", ""},      {"127.0.0.1", ""},
        {"fd00::1", ""},          {"::1", ""},
    };
    // EXPECT rather than ASSERT, so a mismatch does not skip the remaining rows or the close.
    for (const auto& c : cases) EXPECT_EQ(CodeOf(db, c.text), c.code) << c.text;
    CloseCountryDb(db);
}

TEST(CountryDbTest, MissingAndCorruptFilesAreRefusedWithACause) {
    char reason[kCountryReasonSize] = "";
    EXPECT_EQ(OpenCountryDb("/nonexistent/country.mmdb", reason), nullptr);
    EXPECT_NE(std::string(reason).find("No such file"), std::string::npos) << reason;
    // A writable array, because mkstemp replaces the X's in place; afterwards path names the
    // created file.
    char path[] = "/tmp/tw-country-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char junk[] = "this is no database\n";
    // sizeof counts the terminating NUL too, so 21 bytes are written.
    ASSERT_EQ(write(fd, junk, sizeof junk), static_cast<ssize_t>(sizeof junk));
    close(fd);
    // The buffer still holds the cause of the first failure; unless emptied, it would satisfy the
    // last check even if the second open wrote nothing.
    reason[0] = '\0';
    EXPECT_EQ(OpenCountryDb(path, reason), nullptr);
    EXPECT_NE(reason[0], '\0');
    unlink(path);
}

}  // namespace
}  // namespace tw
