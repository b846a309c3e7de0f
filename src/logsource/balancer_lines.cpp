// Reading a hit from a load balancer's access log line.
#include "logsource/balancer_lines.h"

#include <cstring>

#include "logsource/field_parsers.h"
#include "logsource/fields.h"
#include "logsource/iso_time.h"

namespace tw {

// Fields between the client and the balancer's status: the target and the
// three timings.
static constexpr int kFieldsBeforeStatus = 4;

// Splits the next space-separated field; 0 when the line has no more.
static int TakeField(FieldCursor* cursor) {
    if (cursor->fieldStart >= cursor->lineEnd) return 0;
    SplitField(cursor, 'S');
    CutField(cursor);
    NextField(cursor);
    return 1;
}

static int SkipFields(FieldCursor* cursor, int count) {
    for (int i = 0; i < count; i++) {
        if (!TakeField(cursor)) return 0;
    }
    return 1;
}

// "https://host:port/path?q" gives "/path?q"; "https://host" gives "/".
// A URL that names no scheme stays as it is, and names no *host.
// The host ("host:port") is moved one place to the left, over the scheme's
// last '/', so that it can be ended without touching the path.
static char* PathOfAbsoluteUrl(char* url, char** host) {
    *host = nullptr;
    char* scheme = strstr(url, "://");
    if (scheme == nullptr || strchr(url, '/') < scheme) return url;
    char* name = scheme + 3;
    char* path = strchr(name, '/');
    const size_t nameLen = path != nullptr ? static_cast<size_t>(path - name) : strlen(name);
    if (nameLen > 0) {
        memmove(name - 1, name, nameLen);
        name[nameLen - 1] = '\0';
        *host = name - 1;
    }
    if (path != nullptr) return path;
    static char root[] = "/";
    return root;
}

// The request's quoted field, cut to its URL's path; 0 for a TCP line.
static int ReadRequest(FieldCursor* cursor, HitRecord* hit) {
    if (cursor->fieldStart >= cursor->lineEnd || *cursor->fieldStart != '"') return 0;
    SplitField(cursor, 'S');
    CutField(cursor);
    NextField(cursor);
    TrimFullRequest(cursor);
    if (cursor->validLen == 0 || strcmp(cursor->validStart, "-") == 0) return 0;
    hit->url = PathOfAbsoluteUrl(cursor->validStart, &hit->vhost);
    hit->urlLen = strlen(hit->url);
    return 1;
}

int ReadLoadBalancerLine(FieldCursor* cursor, char* line, HitRecord* hit) {
    StartFields(cursor, line, 0);
    if (!TakeField(cursor)) return 0;
    // An application balancer's line begins with the request's kind.
    if (!ParseIsoDateTime(cursor->validStart, static_cast<size_t>(cursor->validLen), &hit->tm)) {
        if (!TakeField(cursor)) return 0;
        if (!ParseIsoDateTime(cursor->validStart, static_cast<size_t>(cursor->validLen), &hit->tm))
            return 0;
    }
    if (!TakeField(cursor) || !TakeField(cursor)) return 0;  // the balancer, the client
    hit->host = cursor->validStart;
    if (!SkipFields(cursor, kFieldsBeforeStatus) || !TakeField(cursor)) return 0;
    hit->status = ReadStatus(cursor->validStart);
    if (!SkipFields(cursor, 2) || !TakeField(cursor)) return 0;  // target status, received
    hit->bytes = ReadByteCount(cursor->validStart);
    if (!ReadRequest(cursor, hit)) return 0;
    if (TakeField(cursor) && cursor->validLen > 0 && strcmp(cursor->validStart, "-") != 0)
        hit->agent = cursor->validStart;
    return 1;
}

}  // namespace tw
