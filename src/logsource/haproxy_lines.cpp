// Reading HAProxy's HTTP log lines out of the syslog lines that carry them.
#include "logsource/haproxy_lines.h"

#include <cstring>

#include "logsource/field_parsers.h"
#include "logsource/fields.h"

namespace tw {

// The syslog header's fields before the message: month, day, time, host,
// tag. A day below 10 is padded with a space, which the month is then
// followed by twice.
static constexpr int kSyslogHeaderFields = 5;
// The fields between the date and the status: frontend, backend/server,
// timers.
static constexpr int kFieldsBeforeStatus = 3;

// Where the message of the syslog line begins: after "tag: ". Null when
// the header does not end so.
static char* SyslogMessage(char* line) {
    char* p = line;
    for (int i = 0; i < kSyslogHeaderFields; i++) {
        while (*p == ' ') p++;
        char* space = strchr(p, ' ');
        if (space == nullptr) return nullptr;
        if (i == kSyslogHeaderFields - 1 && space[-1] != ':') return nullptr;
        p = space + 1;
    }
    return p;
}

// Splits the next space-separated field; 0 at the end of the line.
static int NextFieldOf(FieldCursor* cursor) {
    if (cursor->fieldStart >= cursor->lineEnd) return 0;
    SplitField(cursor, 'S');
    CutField(cursor);
    NextField(cursor);
    return cursor->validLen > 0;
}

int ReadHaproxyLine(FieldCursor* cursor, char* line, HitRecord* hit) {
    char* message = SyslogMessage(line);
    if (message == nullptr) return 0;
    StartFields(cursor, line, static_cast<int>(message - line));
    if (!NextFieldOf(cursor) || strchr(cursor->validStart, ':') == nullptr) return 0;
    hit->host = cursor->validStart;
    if (!NextFieldOf(cursor) || cursor->validStart[-1] != '[') return 0;
    hit->tm.tm_year = 0;
    ParseDateTime1Len(cursor->validStart, static_cast<size_t>(cursor->validLen), &hit->tm);
    if (hit->tm.tm_year == 0) return 0;
    for (int i = 0; i < kFieldsBeforeStatus; i++) {
        if (!NextFieldOf(cursor)) return 0;
    }
    if (!NextFieldOf(cursor)) return 0;
    hit->status = ReadStatus(cursor->validStart);
    if (!NextFieldOf(cursor)) return 0;
    // With "option logasap" the bytes so far are written with a '+'.
    hit->bytes =
        ReadByteCount(cursor->validStart[0] == '+' ? cursor->validStart + 1 : cursor->validStart);
    // Captured headers and counters stand between the bytes and the
    // request, which is the one quoted field.
    for (;;) {
        if (cursor->fieldStart >= cursor->lineEnd) return 0;
        int quoted = *cursor->fieldStart == '"';
        SplitField(cursor, 'S');
        CutField(cursor);
        if (quoted) break;
        NextField(cursor);
    }
    TrimFullRequest(cursor);
    hit->url = cursor->validStart;
    hit->urlLen = static_cast<size_t>(cursor->validLen);
    // "<BADREQ>" stands for a request that could not be read.
    return hit->urlLen != 0 && strcmp(hit->url, "-") != 0 && hit->url[0] != '<';
}

}  // namespace tw
