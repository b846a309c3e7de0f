// The reverse DNS cache: a 1024-bucket hash of address texts with a
// first-in-first-out limit of 1024 entries. Failed lookups are cached too,
// so that an address without a name is asked of the resolver once per run.
#include "classify/dnslook.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "analysis/list.h"
#include "classify/hashtable.h"

namespace tw {

// Resolves client addresses to names, and names back to addresses, keeping the reverse answers for
// log hits in a process-wide cache. Each cached entry sits in two doubly linked lists at once: its
// bucket's chain, used to find it, and an age list from mOldestEntry to mNewestEntry, used to
// evict and to release it. A change to one list must keep the other in step. The state has no
// lock, so the cache functions must not run on several threads at once. AddressName and
// HostHasAddress go to the resolver directly and bypass the cache.
struct DnsEntry {
    char* ipText;    // the key, exactly as asked
    char* hostName;  // null: no name, or not an address
    DnsEntry* chainNext;
    DnsEntry* chainPrev;
    DnsEntry* newer;
    DnsEntry* older;
    DnsEntry** bucket;
};

// The look-up cache is process-wide: one run serves one request, and a
// name looked up once is asked for again by every later hit of the address.
static DnsEntry* mHashTable[kDnsBuckets];
static int mCacheLimit = kDnsCacheLimit;
static int mCacheCount = 0;
static DnsEntry* mOldestEntry = nullptr;
static DnsEntry* mNewestEntry = nullptr;
// Counts attempts, raised before the text is checked, so a text that is no address counts too.
// AddressName adds to it; HostHasAddress does not.
static int mResolverCalls = 0;

static char* CopyOrNull(const char* text);
static void FreeEntry(DnsEntry* entry);
static void EvictOldest();

char* ReverseDNSLookup(const char* ipText) {
    mResolverCalls++;
    if (ipText == nullptr) return nullptr;
    // inet_addr reads IPv4 only, so an IPv6 text ends here without a name, and FindDNSInCache then
    // caches that answer.
    in_addr_t addr = inet_addr(ipText);
    if (addr == INADDR_NONE) return nullptr;
    struct hostent* host = gethostbyaddr(&addr, sizeof addr, AF_INET);
    if (host == nullptr || host->h_name == nullptr) return nullptr;
    // The resolver's result lies in static storage that a later call may overwrite, hence the
    // copy.
    return SmartStrdup(host->h_name);
}

char* FindDNSInCache(const char* ipText) {
    if (ipText == nullptr) return nullptr;
    const size_t len = strlen(ipText);
    // The mask picks a bucket only because kDnsBuckets is a power of two: a hash of 1025 & 1023
    // gives bucket 1.
    DnsEntry** bucket =
        &mHashTable[hash(reinterpret_cast<const uint8_t*>(ipText), len, 0) & (kDnsBuckets - 1)];
    DnsEntry* last = nullptr;
    for (DnsEntry* e = *bucket; e != nullptr; e = e->chainNext) {
        // A hit leaves the entry's place in the age list alone, so eviction goes by insertion and
        // not by last use. The caller gets a copy, as the entry keeps its own name.
        if (strcmp(e->ipText, ipText) == 0) return CopyOrNull(e->hostName);
        last = e;
    }

    char* name = ReverseDNSLookup(ipText);
    DnsEntry* entry = static_cast<DnsEntry*>(calloc(1, sizeof(DnsEntry)));
    char* key = strdup(ipText);
    if (entry == nullptr || key == nullptr) {
        // Without memory for the entry the answer is still good for now.
        free(entry);
        free(key);
        return name;
    }
    entry->ipText = key;
    entry->hostName = name;
    entry->bucket = bucket;
    // New entries go to the end of the chain; last is null when the bucket was empty, and the
    // entry then becomes its head.
    entry->chainPrev = last;
    if (last != nullptr) {
        last->chainNext = entry;
    } else {
        *bucket = entry;
    }
    entry->older = mNewestEntry;
    if (mNewestEntry != nullptr) mNewestEntry->newer = entry;
    mNewestEntry = entry;
    if (mOldestEntry == nullptr) mOldestEntry = entry;
    mCacheCount++;
    // The limit is tested after the insertion: the 1025th entry brings the count to 1025 and the
    // eviction takes it back to 1024. The second test keeps the new entry from being evicted,
    // since its name is read just below.
    if (mCacheCount > mCacheLimit && mOldestEntry != mNewestEntry) EvictOldest();
    return CopyOrNull(entry->hostName);
}

char* GetHostFromIP(const char* ipText) {
    return FindDNSInCache(ipText);
}

// addr must not be null, as it goes straight to inet_pton.
char* AddressName(const char* addr) {
    mResolverCalls++;
    struct sockaddr_storage storage;
    memset(&storage, 0, sizeof storage);
    socklen_t len = 0;
    auto* in4 = reinterpret_cast<struct sockaddr_in*>(&storage);
    auto* in6 = reinterpret_cast<struct sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, addr, &in4->sin_addr) == 1) {
        in4->sin_family = AF_INET;
        len = sizeof *in4;
    } else if (inet_pton(AF_INET6, addr, &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        len = sizeof *in6;
    } else {
        return nullptr;
    }
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes an address without a name fail; otherwise getnameinfo would return the
    // address itself as text.
    if (getnameinfo(reinterpret_cast<struct sockaddr*>(&storage), len, host, sizeof host, nullptr,
                    0, NI_NAMEREQD) != 0)
        return nullptr;
    return strdup(host);
}

int HostHasAddress(const char* name, const char* ipText) {
    if (name == nullptr || ipText == nullptr) return 0;
    const char* addr = ipText;
    unsigned char want4[sizeof(struct in_addr)];
    unsigned char want6[sizeof(struct in6_addr)];
    const bool v4 = inet_pton(AF_INET, addr, want4) == 1;
    if (!v4 && inet_pton(AF_INET6, addr, want6) != 1) return 0;
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = v4 ? AF_INET : AF_INET6;
    // One socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return 0;
    int match = 0;
    for (struct addrinfo* a = found; a != nullptr && !match; a = a->ai_next) {
        if (a->ai_addr == nullptr || a->ai_family != hints.ai_family) continue;
        if (v4) {
            const auto* in = reinterpret_cast<const struct sockaddr_in*>(a->ai_addr);
            match = memcmp(&in->sin_addr, want4, sizeof want4) == 0;
        } else {
            const auto* in = reinterpret_cast<const struct sockaddr_in6*>(a->ai_addr);
            // Binary comparison makes different spellings of one IPv6 address equal, such as "::1"
            // and "0:0:0:0:0:0:0:1".
            match = memcmp(&in->sin6_addr, want6, sizeof want6) == 0;
        }
    }
    freeaddrinfo(found);
    return match;
}

void DestroyDNSCache() {
    while (mOldestEntry != nullptr) {
        DnsEntry* next = mOldestEntry->newer;
        FreeEntry(mOldestEntry);
        mOldestEntry = next;
    }
    // The entries were freed without being unlinked from their chains, so the heads must be
    // cleared or the next look-up would follow freed memory.
    for (DnsEntry*& head : mHashTable) head = nullptr;
    mNewestEntry = nullptr;
    mCacheCount = 0;
}

// A test of characters, not of form: "1,2;" passes, while "::1" does not.
int IpAddrsOnly(const char* text) {
    if (text == nullptr) return 1;
    for (const char* p = text; *p != '\0'; p++) {
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == ',' || *p == ';')) return 0;
    }
    return 1;
}

int DNSLookupResolverCalls() {
    return mResolverCalls;
}

int DNSLookupCacheCount() {
    return mCacheCount;
}

void DNSLookupReset() {
    DestroyDNSCache();
    mCacheLimit = kDnsCacheLimit;
    mResolverCalls = 0;
}

static char* CopyOrNull(const char* text) {
    return text != nullptr ? SmartStrdup(text) : nullptr;
}

static void FreeEntry(DnsEntry* entry) {
    free(entry->ipText);
    free(entry->hostName);
    free(entry);
}

// Needs at least two entries, which its caller makes sure of; mNewestEntry therefore stays valid
// without being touched here.
static void EvictOldest() {
    DnsEntry* old = mOldestEntry;
    if (old->chainPrev != nullptr) {
        old->chainPrev->chainNext = old->chainNext;
    } else {
        *old->bucket = old->chainNext;
    }
    if (old->chainNext != nullptr) old->chainNext->chainPrev = old->chainPrev;
    mOldestEntry = old->newer;
    if (mOldestEntry != nullptr) mOldestEntry->older = nullptr;
    FreeEntry(old);
    mCacheCount--;
}

}  // namespace tw
