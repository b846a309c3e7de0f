// Turning one data line into a hit with the format string in force.
#include "logsource/parse_line.h"

#include <cstring>

#include "common/text.h"
#include "logsource/balancer_lines.h"
#include "logsource/field_parsers.h"
#include "logsource/form_detect.h"
#include "logsource/haproxy_lines.h"
#include "logsource/json_lines.h"

namespace tw {

static const char DASH[] = "-";

void HitParserReset(HitParser* parser, const ReaderSettings* settings) {
    parser->settings = settings;
    parser->cursor = FieldCursor{};
    FormatStateReset(&parser->format);
    TimeMemoReset(&parser->time);
    parser->fullUrl[0] = '\0';
    parser->spareLine[0] = '\0';
}

void ClearHit(HitRecord* hit) {
    memset(hit, 0, sizeof *hit);
    hit->tm.tm_isdst = -1;
}

static int TranslateWebStarResultCode(const char* field) {
    if (field[0] == 'O' && field[1] == 'K') return 200;
    if (field[0] == 'P' && field[1] == 'R') return 403;
    return 404;
}

// Some servers align their columns with several spaces.
static void SkipBlankRun(FieldCursor* cursor) {
    while (cursor->fieldStart < cursor->lineEnd && *cursor->fieldStart == ' ') cursor->fieldStart++;
}

static char* AbsentIfDash(char* text) {
    if (text == nullptr || text[0] == '\0' || strcmp(text, DASH) == 0) return nullptr;
    return text;
}

static char* CutPrefixVhost(char* line, const PrefixedLine* prefixed);
static char* NormaliseVhost(char* vhost);

// What the fields of one line give before they are put together into a
// hit: the parts of a URL and the host's other names.
struct LineParts {
    int hasDate;
    int hasFullUrl;
    int hasUrlParts;
    int explicitHost;
    int hostHeader;  // a Host header named the virtual host; a site name does not replace it
    int hasOffset;   // the stamp wrote its offset from UTC
    int32_t utcOffset;
    char* dnsName;
    char* address;
    char* stem;
    size_t stemLen;
    char* query;
};

// The virtual host codes: M, the realm and the Host header at once; V, the
// Host header; N, the site name. A Host header that is there names the
// host whatever site name the line also holds; an empty one ("-") leaves
// the site name standing. Kept out of line: most formats have none of
// these codes, and the field loop that reads every line stays small.
[[gnu::noinline]] static void ReadVhostField(char code, char* field, LineParts* parts,
                                             HitRecord* hit) {
    if (code == 'M') hit->realm = field;
    if (code == 'N') {
        if (!parts->hostHeader) hit->vhost = field;
        return;
    }
    if (AbsentIfDash(field) == nullptr) return;
    hit->vhost = field;
    parts->hostHeader = 1;
}

// Reads the date and time codes; any other code is no field of a hit.
static void ReadDateField(const ReaderSettings* settings, char code, const FieldCursor* cursor,
                          LineParts* parts, struct tm* t) {
    char* field = cursor->validStart;
    switch (code) {
        case '0':
            ParseEpoch(settings, field, t);
            break;
        case '1':
            ParseDateTime1Len(field, static_cast<size_t>(cursor->validLen), t);
            // Only the GMT correction reads the offset (see ConvertHitTime).
            if (settings->fixGmt)
                parts->hasOffset = ReadStampOffset(field, static_cast<size_t>(cursor->validLen),
                                                   &parts->utcOffset);
            break;
        case '2':
            ParseDate2(settings->dateOrder, field, t);
            break;
        case '3':
            ParseDate3(field, t);
            break;
        case '4':
            ParseDateTime4(settings->dateOrder, field, t);
            break;
        case '5':
            ParseDate5(settings->dateOrder, field, t);
            break;
        case '9':
            ParseTime9(field, t);
            return;  // a time alone dates nothing
        default:
            return;
    }
    parts->hasDate = 1;
}

// Reads the field just split under its format code; 0 when the field
// refuses the whole line (a site field that is no W3SVC one).
static int ReadField(const ReaderSettings* settings, char code, FieldCursor* cursor,
                     LineParts* parts, HitRecord* hit) {
    char* field = cursor->validStart;
    switch (code) {
        case 'a':
            hit->agent = field;
            break;
        case 'f':
            hit->referrer = field;
            break;
        case 'm':
            hit->realm = field;
            break;
        case 'w':
            hit->user = field;
            break;
        case 'c':
            hit->bytes = ReadByteCount(field);
            break;
        case 'r':
            hit->status = ReadStatus(field);
            break;
        case 'k':
            if (hit->status == 0) hit->status = TranslateWebStarResultCode(field);
            break;
        case 'h':
            hit->host = field;
            parts->explicitHost = 1;
            break;
        case 'n':
            if (field[0] != '-' && field[0] != '\0') parts->dnsName = field;
            break;
        case 'p':
            if (field[0] != '-' && field[0] != '\0') parts->address = field;
            break;
        case 'q':
            // The URL is cut, not the request line: one long URL asked
            // with two methods stays one text.
            TrimFullRequest(cursor);
            CutField(cursor);
            hit->url = cursor->validStart;
            hit->urlLen = static_cast<size_t>(cursor->validLen);
            parts->hasFullUrl = 1;
            break;
        case 'u':
            hit->url = field;
            hit->urlLen = static_cast<size_t>(cursor->validLen);
            parts->hasFullUrl = 1;
            break;
        case 'x':
            parts->stem = field;
            parts->stemLen = static_cast<size_t>(cursor->validLen);
            parts->hasUrlParts = 1;
            break;
        case 'e':
            parts->query = field;
            parts->hasUrlParts = 1;
            break;
        case 'v':
            return strncmp(field, "W3SVC", 5) == 0;
        case 'M':
        case 'V':
        case 'N':
            ReadVhostField(code, field, parts, hit);
            break;
        default:
            ReadDateField(settings, code, cursor, parts, &hit->tm);
            break;
    }
    return 1;
}

// Splits the line's fields in the order of the format; 0 when a field
// refuses the line. The splitter starts as the space one on every line,
// whatever the line before left: every format names its own first.
static int ReadFields(HitParser* parser, char* line, const char* format, LineParts* parts,
                      HitRecord* hit) {
    FieldCursor* cursor = &parser->cursor;
    const ReaderSettings* settings = parser->settings;
    StartFields(cursor, line, 0);
    const int blankRuns = parser->format.blankRuns;
    if (blankRuns) SkipBlankRun(cursor);
    char sep = 'S';
    for (const char* f = format; *f != '\0'; f++) {
        if (cursor->fieldStart >= cursor->lineEnd) break;
        char code = *f;
        if (code == 'S' || code == 'T' || code == 'C') {
            sep = code;
            continue;
        }
        SplitField(cursor, sep);
        if (code != 'q') CutField(cursor);
        if (!ReadField(settings, code, cursor, parts, hit)) return 0;
        NextField(cursor);
        if (blankRuns) SkipBlankRun(cursor);
    }
    return 1;
}

// The URL of a stem-and-query dialect, and the ':' paths of old Mac
// servers as '/' ones.
static void AssembleUrl(HitParser* parser, LineParts* parts, HitRecord* hit) {
    char* query = AbsentIfDash(parts->query);
    if (!parts->hasFullUrl && parts->hasUrlParts) {
        if (parts->stem != nullptr && query != nullptr) {
            FormatTextN(parser->fullUrl, kFieldSize, "%s?%s", parts->stem, query);
            hit->url = parser->fullUrl;
            hit->urlLen = strlen(parser->fullUrl);
        } else {
            hit->url = parts->stem;
            hit->urlLen = parts->stemLen;
        }
    }
    if (hit->url != nullptr && hit->url[0] == ':') {
        for (char* p = hit->url; *p != '\0' && *p != '?'; p++) {
            if (*p == ':') *p = '/';
        }
    }
}

// The hit's time value from its calendar fields: a stamp's own offset from
// UTC names the instant under the GMT correction.
static int ConvertHitTime(HitParser* parser, const LineParts* parts, HitRecord* hit) {
    if (parts->hasOffset)
        return ConvertStampTime(parser->settings, &parser->time, &hit->tm, parts->utcOffset,
                                &hit->time);
    return ConvertLineTime(parser->settings, &parser->time, &hit->tm, &hit->time);
}

// Puts the fields together into the hit: 1 when it is usable (a date that
// converts, a URL other than "-").
static int FinishHit(HitParser* parser, LineParts* parts, HitRecord* hit) {
    hit->referrer = AbsentIfDash(hit->referrer);
    hit->agent = AbsentIfDash(hit->agent);
    hit->realm = AbsentIfDash(hit->realm);
    hit->user = AbsentIfDash(hit->user);
    AssembleUrl(parser, parts, hit);
    if (!parts->explicitHost)
        hit->host = parts->dnsName != nullptr ? parts->dnsName : parts->address;
    TrimPort(hit->host);
    TrimTrailingDot(hit->host);
    // Most dialects name no host: one test for them.
    if (hit->vhost != nullptr) hit->vhost = NormaliseVhost(AbsentIfDash(hit->vhost));
    if (!parts->hasDate) return 0;
    if (!ConvertHitTime(parser, parts, hit)) return 0;
    if (hit->time == 0 || hit->time == -1) return 0;
    if (hit->url == nullptr || strcmp(hit->url, DASH) == 0) return 0;
    if (hit->agent != nullptr) {
        Dialect dialect = parser->format.curLogFormat;
        // An agent that holds a space was written as it came, not encoded,
        // and a '+' in it is no space.
        if (dialect == Dialect::kW3cIis4 ||
            ((dialect == Dialect::kW3cExtended || dialect == Dialect::kCloudFront) &&
             strchr(hit->agent, ' ') == nullptr))
            decode(hit->agent);
    }
    return 1;
}

// Parses the data line in the buffer with the given format into *hit,
// which the caller has cleared; a preset host stands for an 'h' field. 1
// for a usable hit, 0 for a line to skip.
static int ParseLineInBuf(HitParser* parser, char* line, const char* format, char* presetHost,
                          HitRecord* hit) {
    LineParts parts = {};
    parts.explicitHost = presetHost != nullptr;
    hit->host = presetHost;
    if (!ReadFields(parser, line, format, &parts, hit)) return 0;
    return FinishHit(parser, &parts, hit);
}

// Forms whose lines no format string describes have readers of their own.
static JsonTime ReadOwnFormLine(const ReaderSettings* settings, TimeMemo* memo, FieldCursor* cursor,
                                Dialect dialect, char* line, HitRecord* hit) {
    if (dialect == Dialect::kJsonLines) return ReadJsonLine(settings, memo, line, hit);
    int read = dialect == Dialect::kLoadBalancer ? ReadLoadBalancerLine(cursor, line, hit)
                                                 : ReadHaproxyLine(cursor, line, hit);
    return read ? JsonTime::kCalendarFields : JsonTime::kNone;
}

// The host, and a time still in calendar fields, are finished here as for
// every other dialect.
static int ParseOwnFormLine(HitParser* parser, Dialect dialect, char* line, HitRecord* hit) {
    JsonTime read =
        ReadOwnFormLine(parser->settings, &parser->time, &parser->cursor, dialect, line, hit);
    if (read == JsonTime::kNone) return 0;
    TrimPort(hit->host);
    TrimTrailingDot(hit->host);
    hit->vhost = NormaliseVhost(hit->vhost);
    if (read == JsonTime::kCalendarFields &&
        !ConvertLineTime(parser->settings, &parser->time, &hit->tm, &hit->time))
        return 0;
    return hit->time != 0 && hit->time != -1;
}

int32_t OwnFormLineTime(const ReaderSettings* settings, const char* line) {
    Dialect dialect;
    if (FindJsonObject(line) != nullptr)
        dialect = Dialect::kJsonLines;
    else if (IsLoadBalancerLine(line))
        dialect = Dialect::kLoadBalancer;
    else if (IsSyslogLine(line))
        dialect = Dialect::kHaproxySyslog;
    else
        return 0;
    // The dating reads a few lines of each log; one memo per thread serves
    // them all (the zone does not change within a run).
    static thread_local TimeMemo memo;
    static thread_local bool memoReady = false;
    if (!memoReady) {
        TimeMemoReset(&memo);
        memoReady = true;
    }
    // The readers split the line in place: the caller's line stays whole.
    char copy[kLineSize];
    CopyText(copy, line);
    HitRecord hit;
    ClearHit(&hit);
    FieldCursor cursor;
    JsonTime read = ReadOwnFormLine(settings, &memo, &cursor, dialect, copy, &hit);
    if (read == JsonTime::kNone) return 0;
    if (read == JsonTime::kCalendarFields && !ConvertLineTime(settings, &memo, &hit.tm, &hit.time))
        return 0;
    return hit.time;
}

int ParseHitLine(HitParser* parser, char* line, HitRecord* hit) {
    ClearHit(hit);
    FormatState* fs = &parser->format;
    if (!RouteLine(parser->settings, fs, line)) return 0;
    Dialect dialect = fs->curLogFormat;
    if (dialect == Dialect::kJsonLines || dialect == Dialect::kLoadBalancer ||
        dialect == Dialect::kHaproxySyslog)
        return ParseOwnFormLine(parser, dialect, line, hit);
    PrefixedLine prefixed;
    if ((dialect != Dialect::kCombined && dialect != Dialect::kCombinedVirtualHost &&
         dialect != Dialect::kCombinedForwardedFor) ||
        !FindPrefixedLine(line, &prefixed))
        return ParseLineInBuf(parser, line, fs->knownFormat, nullptr, hit);
    // The plain reading goes first, so that a line it reads keeps its hit.
    size_t len = strlen(line);
    if (len >= sizeof parser->spareLine)
        return ParseLineInBuf(parser, line, fs->knownFormat, nullptr, hit);
    memcpy(parser->spareLine, line, len + 1);
    if (ParseLineInBuf(parser, line, fs->knownFormat, nullptr, hit)) return 1;
    memcpy(line, parser->spareLine, len + 1);
    ClearHit(hit);
    int visitorLen = prefixed.visitorLen < kFieldSize - 1 ? prefixed.visitorLen : kFieldSize - 1;
    line[prefixed.visitorStart + visitorLen] = '\0';
    char* vhost = CutPrefixVhost(line, &prefixed);
    if (!ParseLineInBuf(parser, line + prefixed.restStart, kCombinedAfterClient,
                        line + prefixed.visitorStart, hit))
        return 0;
    hit->vhost = NormaliseVhost(vhost);
    return 1;
}

// The "name:port" prefix's name, ended in place at its ':' (and cut as
// every field is); null for a forwarded-for list, which names no host.
static char* CutPrefixVhost(char* line, const PrefixedLine* prefixed) {
    if (prefixed->vhostLen <= 0) return nullptr;
    int len = prefixed->vhostLen < kFieldSize - 1 ? prefixed->vhostLen : kFieldSize - 1;
    line[prefixed->vhostStart + len] = '\0';
    return AbsentIfDash(line + prefixed->vhostStart);
}

// A Host header's port or trailing dot names no other site; letter case
// is left to the counting and the filter, which ignore it. Null when
// nothing is left of the host.
static char* NormaliseVhost(char* vhost) {
    if (vhost == nullptr) return nullptr;
    TrimPort(vhost);
    TrimTrailingDot(vhost);
    return vhost[0] != '\0' ? vhost : nullptr;
}

// An IPv6 address holds several ':' and no port can be told from it unless
// it is bracketed; only a single ':' introduces a port.
void TrimPort(char* text) {
    if (text == nullptr) return;
    if (text[0] == '[') {
        char* close = strchr(text, ']');
        if (close != nullptr) {
            size_t len = static_cast<size_t>(close - text - 1);
            memmove(text, text + 1, len);
            text[len] = '\0';
        }
        return;
    }
    char* colon = strchr(text, ':');
    if (colon == nullptr) return;
    if (strchr(colon + 1, ':') != nullptr) return;
    *colon = '\0';
}

void TrimTrailingDot(char* text) {
    if (text == nullptr || text[0] == '\0') return;
    size_t len = strlen(text);
    if (text[len - 1] == '.') text[len - 1] = '\0';
}

}  // namespace tw
