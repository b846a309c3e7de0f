// The reverse DNS cache: one resolver call per distinct text, failed
// answers cached, first-in-first-out eviction beyond 1024 entries. Only
// 127.0.0.1 (localhost in /etc/hosts) and texts that are not addresses are
// asked, so no test needs the network.
#include "classify/dnslook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "classify/hashtable.h"

namespace tw {
namespace {

class DnsCacheTest : public ::testing::Test {
   protected:
    void SetUp() override { DNSLookupReset(); }
    void TearDown() override { DNSLookupReset(); }
    // Looks text up; returns the name ("" for none) and frees the copy.
    static std::string Lookup(const std::string& text) {
        char* name = GetHostFromIP(text.c_str());
        std::string out = name != nullptr ? name : "";
        free(name);
        return out;
    }
    static int Bucket(const std::string& text) {
        return static_cast<int>(
            hash(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0) & 1023);
    }
};

TEST_F(DnsCacheTest, SameAddressResolvedOnce) {
    char* first = GetHostFromIP("127.0.0.1");
    char* second = GetHostFromIP("127.0.0.1");
    if (first == nullptr) GTEST_SKIP() << "127.0.0.1 has no name on this machine";
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, strncmp("localhost", first, 9));
    EXPECT_STREQ(first, second);
    EXPECT_NE(first, second);  // each caller owns its copy
    free(first);
    free(second);
    EXPECT_EQ(1, DNSLookupResolverCalls());
    EXPECT_EQ(1, DNSLookupCacheCount());
}

TEST_F(DnsCacheTest, FailedAnswersAreCachedToo) {
    for (const char* text : {"host.example.com", "255.255.255.255", "not an address", ""}) {
        EXPECT_EQ("", Lookup(text)) << text;
        EXPECT_EQ("", Lookup(text)) << text;
    }
    EXPECT_EQ(4, DNSLookupResolverCalls());
    EXPECT_EQ(4, DNSLookupCacheCount());
    EXPECT_EQ(nullptr, ReverseDNSLookup(nullptr));
    EXPECT_EQ(nullptr, GetHostFromIP(nullptr));
}

TEST_F(DnsCacheTest, OldestEntryIsEvictedFirst) {
    const std::string local = Lookup("127.0.0.1");
    for (int i = 1; i < kDnsCacheLimit; i++) Lookup("h" + std::to_string(i) + ".invalid");
    EXPECT_EQ(kDnsCacheLimit, DNSLookupCacheCount());
    EXPECT_EQ(kDnsCacheLimit, DNSLookupResolverCalls());

    // The first entry is still there until the 1025th distinct text.
    EXPECT_EQ(local, Lookup("127.0.0.1"));
    EXPECT_EQ(kDnsCacheLimit, DNSLookupResolverCalls());
    Lookup("h1025.invalid");
    EXPECT_EQ(kDnsCacheLimit, DNSLookupCacheCount());
    EXPECT_EQ(kDnsCacheLimit + 1, DNSLookupResolverCalls());

    // Hits did not keep the first entry young: it is gone and asked again,
    // which in turn evicts the second one.
    EXPECT_EQ(local, Lookup("127.0.0.1"));
    EXPECT_EQ(kDnsCacheLimit + 2, DNSLookupResolverCalls());
    Lookup("h2.invalid");
    EXPECT_EQ(kDnsCacheLimit + 2, DNSLookupResolverCalls());
    Lookup("h1.invalid");
    EXPECT_EQ(kDnsCacheLimit + 3, DNSLookupResolverCalls());
    EXPECT_EQ(kDnsCacheLimit, DNSLookupCacheCount());

    DestroyDNSCache();
    EXPECT_EQ(0, DNSLookupCacheCount());
    Lookup("h1.invalid");
    EXPECT_EQ(1, DNSLookupCacheCount());
}

TEST_F(DnsCacheTest, SharedBucketKeepsBothAndSurvivesEviction) {
    // Find texts that share a bucket with the first one.
    const std::string a = "a0.invalid";
    std::string b;
    std::string c;
    for (int i = 1; c.empty(); i++) {
        std::string t = "a" + std::to_string(i) + ".invalid";
        if (Bucket(t) == Bucket(a)) (b.empty() ? b : c) = t;
    }
    Lookup(a);
    Lookup(b);
    Lookup(c);
    Lookup(a);
    Lookup(b);
    Lookup(c);
    EXPECT_EQ(3, DNSLookupResolverCalls());
    // Evict a (first in its chain) and then b, and check the chain still
    // holds c and takes new entries.
    for (int i = 3; i < kDnsCacheLimit + 2; i++) Lookup("fill" + std::to_string(i));
    const int calls = DNSLookupResolverCalls();
    Lookup(c);
    EXPECT_EQ(calls, DNSLookupResolverCalls());
    Lookup(a);
    EXPECT_EQ(calls + 1, DNSLookupResolverCalls());
}

TEST(IpAddrsOnlyTest, Table) {
    struct Case {
        const char* text;
        int out;
    } cases[] = {
        {"", 1},
        {"10.0.0.1,10.0.0.2", 1},
        {"10.0.0.1;192.168.", 1},
        {"10.0.0.1, x.com", 0},
        {"example.com", 0},
        {"192.168.1.*", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, IpAddrsOnly(c.text)) << c.text;
    EXPECT_EQ(1, IpAddrsOnly(nullptr));
}

TEST(HostHasAddressTest, ForwardConfirmation) {
    EXPECT_EQ(1, HostHasAddress("localhost", "127.0.0.1"));
    EXPECT_EQ(0, HostHasAddress("localhost", "10.9.8.7"));
    EXPECT_EQ(0, HostHasAddress("localhost", "not an address"));
    EXPECT_EQ(0, HostHasAddress(nullptr, "127.0.0.1"));
    EXPECT_EQ(0, HostHasAddress("localhost", "2001:db8::1"));
}

}  // namespace
}  // namespace tw
