// Shortening URLs, hosts and addresses into report items.
#include "classify/truncate.h"

#include <arpa/inet.h>

#include <cstring>

#include "common/text.h"

namespace tw {

int IsIpAddr(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ') p++;
    if (*p == '\0') return 0;
    int dots = 0;
    long part = 0;
    for (;; p++) {
        if (*p >= '0' && *p <= '9') {
            // Beyond 255 the value no longer matters; capping keeps it from
            // overflowing on a long run of digits.
            if (part <= 255) part = part * 10 + (*p - '0');
        } else if (*p == '.') {
            if (part > 255) return 0;
            if (++dots > 3) return 0;
            part = 0;
        } else if (*p == '\0' || *p == ' ') {
            break;
        } else {
            return 0;
        }
    }
    return (dots == 3 && part <= 255) ? 1 : 0;
}

static int HasLetter(const char* text);
static int IsIpv6Addr(const char* text);
static int IsIpv6Group(const char* text);

int IPaddress(const char* host) {
    if (host == nullptr || host[0] == '\0') return 0;
    if (IsIpv6Addr(host)) return 1;
    // The last label decides, as TruncateDomain(host, 1) would leave it.
    if (strcmp(host, "(null)") == 0) return 1;
    const char* dot = strrchr(host, '.');
    const char* label = dot != nullptr ? dot + 1 : host;
    return HasLetter(label) ? 0 : 1;
}

void TruncateCGI(char* url) {
    if (url == nullptr) return;
    // A plain walk: for the short texts of a log line it costs less than
    // the set search of strcspn, which runs once per URL and referrer.
    char* p = url;
    while (*p != '\0' && *p != '?' && *p != '"') p++;
    *p = '\0';
}

void TruncateFileType(char* url) {
    if (url == nullptr) return;
    char* query = strchr(url, '?');
    if (query != nullptr) *query = '\0';
    size_t len = strlen(url);
    for (size_t i = len; i > 0; i--) {
        char c = url[i - 1];
        if (c == '/') break;
        if (c == '.') {
            memmove(url, url + i - 1, len - (i - 1) + 1);
            return;
        }
    }
    url[0] = '\0';
}

void TruncateIP(char* address) {
    if (address == nullptr || address[0] == '\0') return;
    if (IsIpv6Addr(address)) {
        // Group by the first three 16-bit groups, written as inet_ntop
        // writes groups, so that spellings of one network make one item.
        unsigned char bytes[16];
        if (inet_pton(AF_INET6, address, bytes) == 1) {
            char out[kFieldSize];
            FormatText(out, "%x:%x:%x", (bytes[0] << 8) | bytes[1], (bytes[2] << 8) | bytes[3],
                       (bytes[4] << 8) | bytes[5]);
            // Never longer than the text: it may sit in a log line buffer.
            // Only "::1" and the like are too short, and they stay as they are.
            size_t len = strlen(address);
            if (strlen(out) <= len) CopyTextN(address, len + 1, out);
        }
        return;
    }
    int dots = 0;
    for (char* p = address; *p != '\0'; p++) {
        if (*p == '.' && ++dots == 3) {
            *p = '\0';
            return;
        }
    }
}

char* TruncateLSD(char* host) {
    if (host == nullptr || host[0] == '\0') return host;
    char* first = strchr(host, '.');
    if (first == nullptr || strchr(first + 1, '.') == nullptr) return host;
    return first + 1;
}

void TruncateDomain(char* host, int keep) {
    if (host == nullptr || host[0] == '\0') return;
    if (strcmp(host, "(null)") == 0) {
        host[0] = '\0';
        return;
    }
    if (keep <= 0) return;
    size_t len = strlen(host);
    int dots = 0;
    for (size_t i = len; i > 0; i--) {
        if (host[i - 1] == '.' && ++dots == keep) {
            memmove(host, host + i, len - i + 1);
            return;
        }
    }
}

void CheckNumericHost(char* label, size_t size) {
    if (label == nullptr || label[0] == '\0') return;
    if (!IsIpv6Group(label) && HasLetter(label)) return;
    CopyTextN(label, size, "UNKNOWN");
}

static int HasLetter(const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) return 1;
    }
    return 0;
}

// An IPv6 visitor in the plain hexadecimal form. Texts with a dot (IPv4
// mapped ones) are left to the dotted rules, which group them by their IPv4
// part.
static int IsIpv6Addr(const char* text) {
    if (strchr(text, ':') == nullptr || strchr(text, '.') != nullptr) return 0;
    char copy[64];
    if (CopyText(copy, text)) return 0;
    unsigned char bytes[16];
    return inet_pton(AF_INET6, copy, bytes) == 1 ? 1 : 0;
}

// An IPv6 address or the group prefix that TruncateIP leaves of one: only
// hexadecimal digits and colons, with at least one colon. No host name label
// holds a colon.
static int IsIpv6Group(const char* text) {
    int colon = 0;
    for (const char* p = text; *p != '\0'; p++) {
        char c = *p;
        if (c == ':') {
            colon = 1;
            continue;
        }
        int hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return 0;
    }
    return colon;
}

}  // namespace tw
