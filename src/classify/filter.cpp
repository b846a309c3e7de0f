// The request filters: hits from listed domains and of listed file types
// are left out of the reports.
#include "classify/filter.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// Each list is cut into entries on its first use and kept for the run: the
// request's lists are the same for every hit of the process's one request.
static int mFilterStrAnalyzed = 0;
static int mFilterStrLen = 0;
static char (*mpDomains)[kFieldSize] = nullptr;
static int mDomainCount = 1;

static int mFileTypeStrAnalyzed = 0;
static int mFileTypeStrLen = 0;
static char (*mpFileTypes)[kFieldSize] = nullptr;
static int mFileTypeCount = 1;

static int CountCommas(const char* text, size_t len);
static void CutDomains(const ReportRequest* request);
static void CutFileTypes(const ReportRequest* request);
static int ContainsFolded(const char* host, const char* lowerEntry);

int NotFilteredDomain(const ReportRequest* request, const char* host) {
    if (host == nullptr || host[0] == '\0') return 1;
    if (!mFilterStrAnalyzed) CutDomains(request);
    if (mFilterStrLen == 0) return 1;
    for (int i = 0; i < mDomainCount; i++) {
        // An empty entry is a stray comma, not a wish to drop every host.
        if (mpDomains[i][0] == '\0') continue;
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

void RequestFiltersReset() {
    FreeDomainsNow();
    FreeFileTypesNow();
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
    mpDomains = static_cast<char(*)[kFieldSize]>(CheckedCalloc(mDomainCount, kFieldSize));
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
    mpFileTypes = static_cast<char(*)[kFieldSize]>(CheckedCalloc(mFileTypeCount, kFieldSize));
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
