// Access control's test of an internal visitor: the InternalIp list against
// the visitor's address, and against a name only when that name's forward
// look-up gives the address back.
#include "classify/internal_ip.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

#include "classify/dnslook.h"
#include "classify/internal_ip_for_tests.h"
#include "common/text.h"

namespace tw {

// The look-ups of access control, process-wide: tests put their own in
// place so that no test needs a resolver.
static AccessResolver mResolver = {AddressName, HostHasAddress};

// A reverse name is chosen by whoever owns the address, and a server's
// REMOTE_HOST comes from the same place, so a fragment must match whole
// labels at the end of a name or whole parts at the start of an address:
// a plain substring test would let "example.com.evil.net" or "10.192.168.1"
// in as "example.com" or "192.168.".
static int InternalNameMatches(const char* fragment, const char* name);
static int InternalAddressMatches(const char* fragment, const char* addr);
static int IsAddressFragment(const char* fragment);
static int IsAddressText(const char* text);
static int AnyFragment(const char* list, const char* text,
                       int (*matches)(const char* fragment, const char* text));
static int ConfirmedNameMatches(const char* list, const char* name, const char* addr);

int LocalIP(ReportRequest* req, const char* remoteHost, const char* remoteAddr) {
    if (req->internalIp[0] == '\0') return 0;
    // The peer's address is the only proof the server gives; REMOTE_HOST is
    // a hint that may save the reverse look-up, never a proof of its own.
    const char* addr = remoteAddr != nullptr ? remoteAddr : "";
    if (!IsAddressText(addr)) return 0;
    if (AnyFragment(req->internalIp, addr, InternalAddressMatches)) return 1;
    if (!AnyFragment(req->internalIp, "",
                     [](const char* f, const char*) { return IsAddressFragment(f) ? 0 : 1; }))
        return 0;
    const char* hint = remoteHost != nullptr ? remoteHost : "";
    if (hint[0] != '\0' && !IsAddressText(hint) &&
        ConfirmedNameMatches(req->internalIp, hint, addr))
        return 1;
    char* name = mResolver.reverse(addr);
    int internal = 0;
    if (name != nullptr && strcmp(name, hint) != 0)
        internal = ConfirmedNameMatches(req->internalIp, name, addr);
    free(name);
    return internal;
}

void SetAccessResolverForTests(const AccessResolver* resolver) {
    mResolver = resolver != nullptr ? *resolver : AccessResolver{AddressName, HostHasAddress};
}

// 1 when name matches a name fragment of the list and leads back to addr.
static int ConfirmedNameMatches(const char* list, const char* name, const char* addr) {
    if (!AnyFragment(list, name, InternalNameMatches)) return 0;
    return mResolver.forwardHas(name, addr);
}

// 1 when matches(fragment, text) holds for a non-empty fragment of the
// comma list.
static int AnyFragment(const char* list, const char* text,
                       int (*matches)(const char* fragment, const char* text)) {
    for (const char* p = list; *p != '\0';) {
        const size_t len = strcspn(p, ",");
        char fragment[kFieldSize];
        CopyTextLen(fragment, sizeof fragment, p, len);
        if (fragment[0] != '\0' && matches(fragment, text)) return 1;
        p += len;
        if (*p == ',') p++;
    }
    return 0;
}

static int InternalNameMatches(const char* fragment, const char* name) {
    if (name[0] == '\0' || IsAddressFragment(fragment)) return 0;
    const size_t nameLen = strlen(name);
    const size_t fragLen = strlen(fragment);
    if (fragLen > nameLen || strcmp(name + nameLen - fragLen, fragment) != 0) return 0;
    return fragment[0] == '.' || fragLen == nameLen || name[nameLen - fragLen - 1] == '.';
}

// An IPv4 fragment matches whole parts, an IPv6 fragment whole groups
// (hexadecimal digits in either case).
static int InternalAddressMatches(const char* fragment, const char* addr) {
    if (addr[0] == '\0' || !IsAddressFragment(fragment)) return 0;
    const size_t fragLen = strlen(fragment);
    const bool v6 = strchr(fragment, ':') != nullptr;
    if (v6 != (strchr(addr, ':') != nullptr)) return 0;
    if ((v6 ? strncasecmp(addr, fragment, fragLen) : strncmp(addr, fragment, fragLen)) != 0)
        return 0;
    const char separator = v6 ? ':' : '.';
    return fragment[fragLen - 1] == separator || addr[fragLen] == '\0' ||
           addr[fragLen] == separator;
}

// Digits and dots (IPv4), or hexadecimal digits and colons with at least
// one colon (IPv6): a host name never holds a colon.
static int IsAddressFragment(const char* fragment) {
    const bool v6 = strchr(fragment, ':') != nullptr;
    for (const char* p = fragment; *p != '\0'; p++) {
        const bool digit = *p >= '0' && *p <= '9';
        const bool hex = (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
        if (!(digit || (v6 ? (hex || *p == ':' || *p == '.') : *p == '.'))) return 0;
    }
    return 1;
}

static int IsAddressText(const char* text) {
    unsigned char buf[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, text, buf) == 1 || inet_pton(AF_INET6, text, buf) == 1;
}

}  // namespace tw
