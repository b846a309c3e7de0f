// The reverse DNS cache: each distinct address text costs at most one
// resolver call per run.
#pragma once

namespace tw {

constexpr int kDnsBuckets = 1024;
constexpr int kDnsCacheLimit = 1024;

// One resolver call: the official name of the dotted IPv4 address ipText as
// a new heap text (SmartStrdup), or null when the text is not an address
// (255.255.255.255 included) or has no name. Counted by
// DNSLookupResolverCalls.
char* ReverseDNSLookup(const char* ipText);

// The cached name of ipText as a new heap text the caller frees, or null.
// A miss resolves and caches the answer, a failed one included; beyond
// 1024 entries the oldest inserted entry is dropped.
char* FindDNSInCache(const char* ipText);

// As FindDNSInCache.
char* GetHostFromIP(const char* ipText);

// 1 when the resolver gives ipText (IPv4 or IPv6) among the addresses of
// name: a name found by reverse lookup is trusted only when it leads back
// forward.
int HostHasAddress(const char* name, const char* ipText);

// The name of the IPv4 or IPv6 address addr from the resolver, as a heap
// text the caller frees; null when it has none or addr is not an address.
// Uncached (access control asks once per request), counted by
// DNSLookupResolverCalls.
char* AddressName(const char* addr);

// Releases every entry, oldest first; the cache is empty afterwards.
void DestroyDNSCache();

// 1 when text is null, empty, or made only of digits, ".", "," and ";".
int IpAddrsOnly(const char* text);

// Calls of ReverseDNSLookup since the last reset, and entries now cached.
int DNSLookupResolverCalls();
int DNSLookupCacheCount();

// Empties the cache and clears the call counter.
void DNSLookupReset();

}  // namespace tw
