// Telling today's log forms apart by the fixed parts of their lines. Each
// test is strict, so that a line of an older dialect is never taken.
#include "logsource/form_detect.h"

#include <cstddef>
#include <cstring>

namespace tw {

static const char* const kBalancerKinds[] = {"http ", "https ", "h2 ", "ws ", "wss ", "grpcs "};
static const char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

static constexpr int kS3OwnerLen = 64;      // a canonical user id in hex
static constexpr int kCloudFrontTabs = 20;  // fewer than any of its field lists

static int IsDigit(char c) {
    return c >= '0' && c <= '9';
}

static int IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// "yyyy-mm-ddThh:mm:ss[.frac]Z" and a space, as the balancers write.
static int IsUtcIsoToken(const char* p) {
    for (int i = 0; i < 19; i++) {
        const char shape = "dddd-dd-ddTdd:dd:dd"[i];
        if (shape == 'd' ? !IsDigit(p[i]) : p[i] != shape) return 0;
    }
    p += 19;
    if (*p == '.') {
        p++;
        while (IsDigit(*p)) p++;
    }
    return p[0] == 'Z' && p[1] == ' ';
}

int IsLoadBalancerLine(const char* line) {
    if (IsUtcIsoToken(line)) return 1;  // a classic balancer's line
    for (const char* kind : kBalancerKinds) {
        size_t len = strlen(kind);
        if (strncmp(line, kind, len) == 0) return IsUtcIsoToken(line + len);
    }
    return 0;
}

int IsS3Line(const char* line) {
    for (int i = 0; i < kS3OwnerLen; i++) {
        if (!IsHex(line[i])) return 0;
    }
    if (line[kS3OwnerLen] != ' ') return 0;
    const char* bucket = line + kS3OwnerLen + 1;
    const char* space = strchr(bucket, ' ');
    return space != nullptr && space > bucket && space[1] == '[';
}

int IsCloudFrontLine(const char* line) {
    for (int i = 0; i < 19; i++) {
        const char shape = "dddd-dd-dd\tdd:dd:dd"[i];
        if (shape == 'd' ? !IsDigit(line[i]) : line[i] != shape) return 0;
    }
    if (line[19] != '\t') return 0;
    int tabs = 0;
    for (const char* p = line; *p != '\0'; p++) tabs += *p == '\t';
    return tabs >= kCloudFrontTabs;
}

// The day may be padded with a space.
int IsSyslogLine(const char* line) {
    int known = 0;
    for (int i = 0; i < 12 && !known; i++)
        known = strncmp(line, kMonthNames + static_cast<ptrdiff_t>(i) * 3, 3) == 0;
    if (!known || line[3] != ' ') return 0;
    const char* p = line + 4;
    if (!(IsDigit(p[0]) || p[0] == ' ') || !IsDigit(p[1]) || p[2] != ' ') return 0;
    p += 3;
    if (!IsDigit(p[0]) || !IsDigit(p[1]) || p[2] != ':' || !IsDigit(p[3]) || !IsDigit(p[4]) ||
        p[5] != ':' || !IsDigit(p[6]) || !IsDigit(p[7]) || p[8] != ' ')
        return 0;
    const char* host = p + 9;
    const char* hostEnd = strchr(host, ' ');
    if (hostEnd == nullptr || hostEnd == host) return 0;
    const char* tagEnd = strchr(hostEnd + 1, ' ');
    return tagEnd != nullptr && tagEnd[-1] == ':';
}

const char* FindJsonObject(const char* line) {
    const char* p = line;
    if (*p != '{') {
        // "name  | {": a container's name, blanks, a bar and a blank.
        while (*p != '\0' && *p != ' ' && *p != '|' && *p != '{') p++;
        if (p == line) return nullptr;
        while (*p == ' ') p++;
        if (*p != '|') return nullptr;
        p++;
        while (*p == ' ') p++;
        if (*p != '{') return nullptr;
    }
    const char* q = p + 1;
    while (*q == ' ' || *q == '\t') q++;
    return *q == '"' || *q == '}' ? p : nullptr;
}

}  // namespace tw
