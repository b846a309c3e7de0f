// Domain and file-type filters, the browser-brand test and the internal
// visitor test of access control.
#include "classify/filter.h"

#include <cstdlib>
#include <cstring>

#include "classify/dnslook.h"
#include "classify/truncate.h"
#include "common/text.h"

namespace tw {

// ---- access control (internal visitors) ----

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

// ---- request filters ----

// Each list is cut into entries on its first use and kept for the run.
static int mFilterStrAnalyzed = 0;
static int mFilterStrLen = 0;
static char (*mpDomains)[kFieldSize] = nullptr;
static int mDomainCount = 1;

static int mFileTypeStrAnalyzed = 0;
static int mFileTypeStrLen = 0;
static char (*mpFileTypes)[kFieldSize] = nullptr;
static int mFileTypeCount = 1;

static int32_t mMsieCount = 0;
static int32_t mNavCount = 0;

static int CountCommas(const char* text, size_t len);
static void CutDomains(const ReportRequest* request);
static void CutFileTypes(const ReportRequest* request);
static int ContainsFolded(const char* host, const char* lowerEntry);

int NotFilteredDomain(const ReportRequest* request, const char* host) {
    if (host == nullptr || host[0] == '\0') return 1;
    if (!mFilterStrAnalyzed) CutDomains(request);
    if (mFilterStrLen == 0) return 1;
    for (int i = 0; i < mDomainCount; i++) {
        if (ContainsFolded(host, mpDomains[i])) return 0;
    }
    return 1;
}

int NotFilteredFileType(const ReportRequest* request, const char* fileType) {
    if (!mFileTypeStrAnalyzed) CutFileTypes(request);
    if (mFileTypeStrLen == 0 || fileType == nullptr || fileType[0] == '\0') return 1;
    for (int i = 0; i < mFileTypeCount; i++) {
        if (EqualNoCase(fileType, mpFileTypes[i])) return 0;
    }
    return 1;
}

void FreeDomainsNow() {
    free(mpDomains);
    mpDomains = nullptr;
    // Without this a later call would search the released array.
    mFilterStrAnalyzed = 0;
    mFilterStrLen = 0;
    mDomainCount = 1;
}

void FreeFileTypesNow() {
    free(mpFileTypes);
    mpFileTypes = nullptr;
    mFileTypeStrAnalyzed = 0;
    mFileTypeStrLen = 0;
    mFileTypeCount = 1;
}

int MSIE(const char* agent) {
    if (agent == nullptr) return 0;
    return strstr(agent, "MSIE") != nullptr ? 1 : 0;
}

void CountBrowserBrands(const char* agent) {
    if (agent == nullptr) return;
    if (MSIE(agent)) mMsieCount++;
    if (strncmp(agent, "Mozilla/", 8) == 0 && strstr(agent, "ompatible") == nullptr) mNavCount++;
}

int32_t MsieCount() {
    return mMsieCount;
}
int32_t NavCount() {
    return mNavCount;
}

void RequestFiltersReset() {
    FreeDomainsNow();
    FreeFileTypesNow();
    mMsieCount = 0;
    mNavCount = 0;
}

static int CountCommas(const char* text, size_t len) {
    int n = 0;
    for (size_t i = 0; i < len; i++) {
        if (text[i] == ',') n++;
    }
    return n;
}

static void CutDomains(const ReportRequest* request) {
    // No request is no filter.
    const char* text = request != nullptr ? request->filterDomains : "";
    size_t len = strnlen(text, kFieldSize);
    mFilterStrLen = static_cast<int>(len);
    mDomainCount = 1 + CountCommas(text, len);
    mpDomains = static_cast<char(*)[kFieldSize]>(calloc(mDomainCount, kFieldSize));
    if (mpDomains == nullptr) exit(1);
    size_t at = 0;
    for (int i = 0; i < mDomainCount; i++) {
        size_t n = 0;
        for (; at < len && text[at] != ','; at++) {
            char c = text[at];
            if (c == ' ' || c == '\t') continue;
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            if (n < kFieldSize - 1) mpDomains[i][n++] = c;
        }
        mpDomains[i][n] = '\0';
        if (at < len) at++;
    }
    mFilterStrAnalyzed = 1;
}

static void CutFileTypes(const ReportRequest* request) {
    const char* text = request != nullptr ? request->filterFileTypes : "";
    size_t len = strnlen(text, kFieldSize);
    mFileTypeStrLen = static_cast<int>(len);
    mFileTypeCount = 1 + CountCommas(text, len);
    mpFileTypes = static_cast<char(*)[kFieldSize]>(calloc(mFileTypeCount, kFieldSize));
    if (mpFileTypes == nullptr) exit(1);
    size_t at = 0;
    for (int i = 0; i < mFileTypeCount; i++) {
        size_t n = 0;
        mpFileTypes[i][n++] = '.';
        while (at < len && (text[at] == ' ' || text[at] == '\t')) at++;
        if (at < len && text[at] == '.') at++;
        for (; at < len && text[at] != ','; at++) {
            char c = text[at];
            if (c == ' ' || c == '\t') continue;
            // The added dot can make an entry one longer than the text.
            if (n < kFieldSize - 1) mpFileTypes[i][n++] = c;
        }
        mpFileTypes[i][n] = '\0';
        if (at < len) at++;
    }
    mFileTypeStrAnalyzed = 1;
}

// Plain substring search of an entry already in lower case within host,
// host folded as it is read: the same as searching a lower-cased copy,
// without cutting a long resolver name to a buffer.
static int ContainsFolded(const char* host, const char* lowerEntry) {
    if (lowerEntry[0] == '\0') return 1;
    for (const char* start = host; *start != '\0'; start++) {
        const char* h = start;
        const char* e = lowerEntry;
        while (*e != '\0' && *h != '\0') {
            char c = *h;
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            if (c != *e) break;
            h++;
            e++;
        }
        if (*e == '\0') return 1;
    }
    return 0;
}

}  // namespace tw
