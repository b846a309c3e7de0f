// Access control's test of an internal visitor: the InternalIp list against
// the visitor's name and address.
#include "classify/internal_ip.h"

#include <cstdlib>
#include <cstring>

#include "classify/dnslook.h"
#include "classify/truncate.h"
#include "common/text.h"

namespace tw {

// A reverse name is chosen by whoever owns the address, and a server's
// REMOTE_HOST comes from the same place, so a fragment must match whole
// labels at the end of a name or whole parts at the start of an address:
// a plain substring test would let "example.com.evil.net" or "10.192.168.1"
// in as "example.com" or "192.168.".
static int InternalNameMatches(const char* fragment, const char* name);
static int InternalAddressMatches(const char* fragment, const char* addr);

int LocalIP(ReportRequest* req, const char* remoteHost, const char* remoteAddr) {
    if (req->internalIp[0] == '\0') return 0;
    const char* host = remoteHost != nullptr ? remoteHost : "";
    const char* addr = remoteAddr != nullptr ? remoteAddr : "";
    char* resolved = nullptr;
    if (IsIpAddr(host) && !IpAddrsOnly(req->internalIp)) {
        resolved = GetHostFromIP(host);
        if (resolved != nullptr && !HostHasAddress(resolved, host)) {
            free(resolved);
            resolved = nullptr;
        }
    }
    const char* name = resolved != nullptr ? resolved : host;

    int internal = 0;
    const char* p = req->internalIp;
    while (!internal && *p != '\0') {
        const size_t len = strcspn(p, ",");
        char fragment[kFieldSize];
        CopyTextLen(fragment, sizeof fragment, p, len);
        if (fragment[0] != '\0') {
            internal =
                InternalNameMatches(fragment, name) || InternalAddressMatches(fragment, addr);
        }
        p += len;
        if (*p == ',') p++;
    }
    free(resolved);
    return internal;
}

static int InternalNameMatches(const char* fragment, const char* name) {
    if (name[0] == '\0') return 0;
    if (IsIpAddr(name)) return InternalAddressMatches(fragment, name);
    const size_t nameLen = strlen(name);
    const size_t fragLen = strlen(fragment);
    if (fragLen > nameLen || strcmp(name + nameLen - fragLen, fragment) != 0) return 0;
    return fragment[0] == '.' || fragLen == nameLen || name[nameLen - fragLen - 1] == '.';
}

static int InternalAddressMatches(const char* fragment, const char* addr) {
    if (addr[0] == '\0') return 0;
    const size_t fragLen = strlen(fragment);
    if (strncmp(addr, fragment, fragLen) != 0) return 0;
    return fragment[fragLen - 1] == '.' || addr[fragLen] == '\0' || addr[fragLen] == '.';
}

}  // namespace tw
