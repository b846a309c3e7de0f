// Recognising the dialect of a log from its header lines or its first data
// line, and building the format string that says how its lines split.
#include "logsource/detect.h"

#include <strings.h>

#include <cstring>

#include "common/output.h"
#include "common/text.h"
#include "logsource/fields.h"
#include "logsource/form_detect.h"
#include "logsource/settings.h"

namespace tw {

// Built-in format strings.
static const char LOG_FORMAT_STR_ELF[] = "Shmw1qrcfa";
static const char LOG_FORMAT_STR_WLF[] = "T4h?mw?uf?arc?";
static const char LOG_FORMAT_STR_IIS[] = "Chw29v?m??cr??xefa";
static const char LOG_FORMAT_STR_MacHTTP[] = "T29khxc";
// CloudFront's fields in the W3C extended codes: date, time, edge, bytes,
// client, method, host (the realm and the virtual host, as cs(Host) is in
// a W3C list), stem, status, referrer, agent, query.
static const char LOG_FORMAT_STR_CloudFront[] = "T39?cp?Mxrfae";
// An object store's fields: owner, bucket (the virtual host), [date],
// client, requester, id, operation, key, request, status, error, bytes,
// size, two timings, referrer, agent.
static const char LOG_FORMAT_STR_S3[] = "S?N1h????qr?c???fa";

static const char* const mpW3cFieldStrs[] = {
    "DATE",        "TIME",        "RESULT",      "HOSTNAME",      "URL",       "BYTES_SENT",
    "AGENT",       "BYTES",       "CS-HOST",     "CS-IP",         "CS-STATUS", "CS-URI",
    "REFERER",     "SEARCH_ARGS", "USER",        "C-DNS",         "C-IP",      "C-URI-QUERY",
    "CS-URI-STEM", "SC-STATUS",   "CS(REFERER)", "CS(USER-AGENT)"};
static const char mW3cFieldChars[] = "29khxcacnprxfewnpexrfa";

static const char* const mpIis4FieldStrs[] = {
    "c-ip",        "c-username",     "cs-username", "cs-uri-query", "cs-uri-stem",
    "cs(Referer)", "cs(User-Agent)", "date",        "s-ip",         "sc-bytes",
    "sc-status",   "time",           "cs-host",     "cs(Host)",     "s-sitename"};
static const char mIis4FieldChars[] = "hwwexfa3mcr9VVN";

static const char* const mpWebStarFieldStrs[] = {
    "DATE",       "TIME",           "RESULT",         "HOSTNAME",     "URL",
    "BYTES_SENT", "AGENT",          "BYTES",          "CS-HOST",      "CS-IP",
    "CS-STATUS",  "CS-URI",         "REFERER",        "SEARCH_ARGS",  "USER",
    "C-DNS",      "C-IP",           "C-URI-QUERY",    "CS-URI-STEM",  "SC-STATUS",
    "CS(HOST)",   "CS(REFERER)",    "CS(USER-AGENT)", "CS-URI-QUERY", "RESULT_CODE",
    "HOST",       "CONNECTION_NAME"};
static const char mWebStarFieldChars[] = "29khxcacnprxfewnpexrmfaermm";

static const char* const mpNetscapeFieldStrs[] = {"%Ses->client.ip%",
                                                  "%SYSDATE%",
                                                  "%Req->reqpb.clf-request%",
                                                  "%Req->srvhdrs.clf-status%",
                                                  "%Req->srvhdrs.content-length%",
                                                  "%Req->headers.referer%",
                                                  "%Req->headers.user-agent%",
                                                  "%Req->vars.auth-user%",
                                                  "%Req->vars.p2c-cl%",
                                                  "%Req->reqpb.proxy-request%",
                                                  "%Req->vars.pauth-user%",
                                                  "%Req->reqpb.uri%",
                                                  "%Req->reqpb.query%"};
static const char mNetscapeFieldChars[] = "h1qrcfawcqwue";

// W3C extended names as servers of any software write them, compared
// without regard to case. The client's DNS name wins over its address, as
// elsewhere; the bytes counted are those sent, so cs-bytes is skipped.
// The Host header has always been the realm here and is the virtual host
// too; it beats s-sitename, which names the server's site (often an
// internal name such as W3SVC1), not the one the visitor asked for.
// Some servers write the local date and time, or spell the referrer header
// right, or name the bytes sent plainly.
static const char* const mpW3cExtFieldStrs[] = {
    "date",        "time",           "c-ip",    "c-dns",        "cs-username", "cs-method",
    "cs-uri-stem", "cs-uri-query",   "cs-uri",  "sc-status",    "sc-bytes",    "cs-bytes",
    "cs(Referer)", "cs(User-Agent)", "cs-host", "cs(Host)",     "s-ip",        "time-taken",
    "date-local",  "time-local",     "bytes",   "cs(Referrer)", "s-sitename"};
static const char mW3cExtFieldChars[] = "39pnw?xeurc?faMMm?39cfN";

// In the WebSTAR table the codes of DATE and RESULT depend on the kind of
// header that lists them.
static constexpr int kWebStarDateIndex = 0;
static constexpr int kWebStarResultIndex = 2;

static_assert(sizeof mW3cFieldChars - 1 == sizeof mpW3cFieldStrs / sizeof(char*), "W3C table");
static_assert(sizeof mIis4FieldChars - 1 == sizeof mpIis4FieldStrs / sizeof(char*), "IIS table");
static_assert(sizeof mWebStarFieldChars - 1 == sizeof mpWebStarFieldStrs / sizeof(char*),
              "WebSTAR table");
static_assert(sizeof mNetscapeFieldChars - 1 == sizeof mpNetscapeFieldStrs / sizeof(char*),
              "Netscape table");
static_assert(sizeof mW3cExtFieldChars - 1 == sizeof mpW3cExtFieldStrs / sizeof(char*),
              "W3C extended table");

void FormatStateReset(FormatState* fs) {
    fs->formatKnown = 0;
    fs->knownFormat[0] = '\0';
    fs->curLogFormat = Dialect::kNone;
    fs->w3cSepPending = 0;
    fs->blankRuns = 0;
}

static void DebugFormatName(const ReaderSettings* settings, const char* text) {
    if (settings->debug) OutText(text);
}

// Every format put in force goes through here, so that no separator choice
// of an earlier W3C list outlives it.
static void UseFormat(FormatState* fs, const char* format) {
    CopyText(fs->knownFormat, format);
    fs->formatKnown = 1;
    fs->w3cSepPending = 0;
    fs->blankRuns = 0;
}

static void UseBuiltinFormat(FormatState* fs, const ReaderSettings* settings, const char* format,
                             Dialect dialect, const char* debugText) {
    UseFormat(fs, format);
    fs->curLogFormat = dialect;
    DebugFormatName(settings, debugText);
}

// A Combined file is named by its first data line; later lines of either
// form are read all the same.
static void UseCombinedFormat(FormatState* fs, const ReaderSettings* settings, const char* line) {
    PrefixedLine prefixed;
    if (!FindPrefixedLine(line, &prefixed))
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_ELF, Dialect::kCombined, "CLF/ELF<br>");
    else if (prefixed.dialect == Dialect::kCombinedVirtualHost)
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_ELF, Dialect::kCombinedVirtualHost,
                         "CLF/ELF: virtual host<br>");
    else
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_ELF, Dialect::kCombinedForwardedFor,
                         "CLF/ELF: forwarded-for<br>");
}

// Today's forms are told by their first data line before the separators
// are counted: their lines hold enough spaces to pass for Combined ones.
// JSON, balancer and syslog lines are read by parsers of their own and
// keep no format string.
static int UseLineForm(FormatState* fs, const ReaderSettings* settings, const char* line) {
    if (FindJsonObject(line) != nullptr)
        UseBuiltinFormat(fs, settings, "", Dialect::kJsonLines, "JSON lines<br>");
    else if (IsLoadBalancerLine(line))
        UseBuiltinFormat(fs, settings, "", Dialect::kLoadBalancer, "AWS load balancer<br>");
    else if (IsS3Line(line))
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_S3, Dialect::kS3Access, "AWS S3<br>");
    else if (IsCloudFrontLine(line))
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_CloudFront, Dialect::kCloudFront,
                         "CloudFront<br>");
    else if (IsSyslogLine(line))
        UseBuiltinFormat(fs, settings, "", Dialect::kHaproxySyslog, "HAProxy syslog<br>");
    else
        return 0;
    return 1;
}

static int GrokLineFormat(FormatState* fs, const ReaderSettings* settings, const char* line) {
    const char* site = SiteLogFormat(settings);
    if (site != nullptr) {
        UseFormat(fs, site);
        fs->curLogFormat = Dialect::kSiteFormat;
        if (settings->debug) {
            OutText("Specified: ");
            OutHtml(site);
            OutText("<br>");
        }
        return 1;
    }
    if (UseLineForm(fs, settings, line)) return 1;
    int spaces = 0;
    int tabs = 0;
    int commas = 0;
    for (const char* p = line; *p != '\0'; p++) {
        if (*p == ' ')
            spaces++;
        else if (*p == '\t')
            tabs++;
        else if (*p == ',')
            commas++;
    }
    if (commas > 14)
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_IIS, Dialect::kIis, "IIS/PWS<br>");
    else if (tabs == 12)
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_WLF, Dialect::kWebSite,
                         "WebSite Windows Log Format<br>");
    else if (tabs == 5)
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_MacHTTP, Dialect::kWebStarMacHttp,
                         "WebSTAR/MacHTTP<br>");
    else if (spaces >= 6)
        UseCombinedFormat(fs, settings, line);
    else
        return 0;
    return 1;
}

static int StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Names are split with the space splitter from `start` of the line buffer;
// an empty name or the end of the line ends the list. Unknown names give
// '?', and codes beyond the width of a format are dropped.
static void ReadFieldList(char* line, int start, char sep, const char* const* names,
                          const char* codes, int count, int caseSensitive, char dateCode,
                          char resultCode, char (&format)[kFieldSize]) {
    int len = 0;
    format[len++] = sep;
    FieldCursor cursor;
    StartFields(&cursor, line, start);
    for (;;) {
        SplitField(&cursor, 'S');
        if (cursor.validLen == 0) break;
        char code = '?';
        for (int i = 0; i < count; i++) {
            int equal = caseSensitive ? strcmp(cursor.validStart, names[i]) == 0
                                      : strcasecmp(cursor.validStart, names[i]) == 0;
            if (equal) {
                code = codes[i];
                if (dateCode != 0 && i == kWebStarDateIndex) code = dateCode;
                if (resultCode != 0 && i == kWebStarResultIndex) code = resultCode;
                break;
            }
        }
        if (len < kFieldSize - 1) format[len++] = code;
        NextField(&cursor);
    }
    format[len] = '\0';
    TrimLogFormat(format);
}

static void BuildFormatFromFields(FormatState* fs, char* line, int start, char sep,
                                  const char* const* names, const char* codes, int count,
                                  int caseSensitive, char dateCode, char resultCode) {
    char format[kFieldSize];
    ReadFieldList(line, start, sep, names, codes, count, caseSensitive, dateCode, resultCode,
                  format);
    UseFormat(fs, format);
}

// A W3C extended list: names separated by runs of blanks (some servers
// align them), the line left as it is. The separator letter is a
// placeholder until the first data line shows which one the file uses.
static void ReadW3cExtFieldList(const char* list, char (&format)[kFieldSize]) {
    int len = 0;
    format[len++] = 'S';
    const char* p = list;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (*p == '\0') break;
        const char* name = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') p++;
        size_t nameLen = static_cast<size_t>(p - name);
        char code = '?';
        for (size_t i = 0; i < sizeof mW3cExtFieldChars - 1; i++) {
            if (strlen(mpW3cExtFieldStrs[i]) == nameLen &&
                strncasecmp(name, mpW3cExtFieldStrs[i], nameLen) == 0) {
                code = mW3cExtFieldChars[i];
                break;
            }
        }
        if (len < kFieldSize - 1) format[len++] = code;
    }
    format[len] = '\0';
    TrimLogFormat(format);
}

static void GrokW3cLine(FormatState* fs, const ReaderSettings* settings, char* line) {
    if (StartsWith(line, "#Software: Microsoft Internet Information Serv") ||
        StartsWith(line, "#Software: Dolphin Speedstar")) {
        fs->curLogFormat = Dialect::kW3cIis4;
        DebugFormatName(settings, "W3C: IIS4<br>");
        return;
    }
    if (strcmp(line, "#Software: WebSTAR/2.1") == 0) {
        fs->curLogFormat = Dialect::kW3cWebStar21;
        DebugFormatName(settings, "W3C: WebStar 2.1<br>");
        return;
    }
    if (fs->curLogFormat != Dialect::kW3cIis4 && fs->curLogFormat != Dialect::kW3cWebStar21) return;
    if (StartsWith(line, "#Date:")) return;
    if (StartsWith(line, "#Fields:")) {
        if (fs->curLogFormat == Dialect::kW3cWebStar21) {
            BuildFormatFromFields(fs, line, 9, 'T', mpW3cFieldStrs, mW3cFieldChars, 22, 0, 0, 0);
        } else {
            BuildFormatFromFields(fs, line, 9, 'S', mpIis4FieldStrs, mIis4FieldChars,
                                  sizeof mIis4FieldChars - 1, 0, 0, 0);
        }
    }
}

static void GrokWebStarLine(FormatState* fs, const ReaderSettings* settings, char* line) {
    if (StartsWith(line, "!!LOG_FORMAT COMMON_LOG_FORMAT")) {
        UseBuiltinFormat(fs, settings, LOG_FORMAT_STR_ELF, Dialect::kWebStarLogFormat,
                         "WebStar CLF/ELF<br>");
        return;
    }
    if (StartsWith(line, "!!LOG_FORMAT ")) {
        fs->curLogFormat = Dialect::kWebStarLogFormat;
        DebugFormatName(settings, "WebStar LogFormat<br>");
        BuildFormatFromFields(fs, line, 13, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '5',
                              'k');
        return;
    }
    if (StartsWith(line, "#Fields:") && fs->curLogFormat != Dialect::kW3cIis4 &&
        fs->curLogFormat != Dialect::kW3cWebStar21) {
        // The WebSTAR table keeps every list it can read a hit from, one
        // naming a date and a URL; any other list is a W3C extended one of
        // some other server, whose lower-case names that table never knew.
        char w3cFormat[kFieldSize];
        ReadW3cExtFieldList(line + 8, w3cFormat);
        char format[kFieldSize];
        ReadFieldList(line, 9, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '3', 'r',
                      format);
        if (strchr(format, '3') != nullptr && strchr(format, 'x') != nullptr) {
            fs->curLogFormat = Dialect::kWebStarFields;
            DebugFormatName(settings, "WebStar Fields<br>");
            UseFormat(fs, format);
        } else {
            fs->curLogFormat = Dialect::kW3cExtended;
            DebugFormatName(settings, "W3C: Extended<br>");
            UseFormat(fs, w3cFormat);
            fs->w3cSepPending = 1;
        }
    }
}

// The first data line after a W3C extended list fixes its separator; a
// line of blanks alone says nothing and leaves the choice open.
static void ChooseW3cSeparator(FormatState* fs, const char* line) {
    int blanksOnly = 1;
    for (const char* p = line; *p != '\0'; p++) {
        if (*p == '\t') {
            fs->knownFormat[0] = 'T';
            fs->w3cSepPending = 0;
            return;
        }
        if (*p != ' ') blanksOnly = 0;
    }
    if (blanksOnly) return;
    fs->knownFormat[0] = 'S';
    fs->blankRuns = 1;
    fs->w3cSepPending = 0;
}

static void GrokNetscapeLine(FormatState* fs, const ReaderSettings* settings, char* line) {
    if (strchr(line, '\t') != nullptr) return;
    BuildFormatFromFields(fs, line, 7, 'S', mpNetscapeFieldStrs, mNetscapeFieldChars, 13, 1, 0, 0);
    fs->curLogFormat = Dialect::kNetscape;
    DebugFormatName(settings, "Netscape<br>");
}

// Routes the line in the buffer: 1 for a data line with a format in force,
// 0 for a comment, a header, or a line no format fits.
int RouteLine(const ReaderSettings* settings, FormatState* fs, char* line) {
    char first = line[0];
    if (first == '\0' || first == ';') return 0;
    if (first == '#') {
        GrokWebStarLine(fs, settings, line);
        GrokW3cLine(fs, settings, line);
        return 0;
    }
    if (first == '!' && line[1] == '!') {
        GrokWebStarLine(fs, settings, line);
        return 0;
    }
    if (first == 'f' && StartsWith(line, "format=")) {
        GrokNetscapeLine(fs, settings, line);
        return 0;
    }
    if (!fs->formatKnown && !GrokLineFormat(fs, settings, line)) return 0;
    if (fs->w3cSepPending) ChooseW3cSeparator(fs, line);
    return 1;
}

static const char* TokenEnd(const char* p) {
    while (*p != '\0' && *p != ' ') p++;
    return p;
}

// Most lines begin with a plain address or name; the end of the first
// field tells them apart cheaply: a list ends in ',', a virtual host in ':'
// and a port. 0 for a line that cannot be a prefixed one.
static int MayBePrefixed(const char* line) {
    if (line[0] == '"' || line[0] == '[') return 1;
    const char* space = strchr(line, ' ');
    if (space == nullptr || space == line) return 0;
    if (space[-1] == ',') return 1;
    const char* digits = space;
    while (digits > line && digits[-1] >= '0' && digits[-1] <= '9') digits--;
    return digits != space && digits != line && digits[-1] == ':';
}

// The prefix of a line: where its first address runs and where it ends.
struct Prefix {
    const char* first;  // the first address of a list
    const char* firstEnd;
    const char* end;    // the space after the prefix
    const char* colon;  // a virtual host's ':' before its port; null for a list
    int list;
    int quoted;
};

// A quoted forwarded-for list: "a, b" and a space.
static int ReadQuotedPrefix(const char* line, Prefix* prefix) {
    prefix->first = line + 1;
    const char* close = strchr(prefix->first, '"');
    if (close == nullptr || close[1] != ' ') return 0;
    const char* firstEnd = prefix->first;
    while (firstEnd < close && *firstEnd != ',') firstEnd++;
    prefix->firstEnd = firstEnd;
    prefix->end = close + 1;
    prefix->list = 1;
    prefix->quoted = 1;
    prefix->colon = nullptr;
    return 1;
}

// An unquoted prefix: a list "a, b, c" or a virtual host "name:port" (one
// ':' and only digits after it).
static int ReadPlainPrefix(const char* line, Prefix* prefix) {
    const char* p = TokenEnd(line);
    if (*p != ' ' || p == line) return 0;
    const char* comma = static_cast<const char*>(memchr(line, ',', static_cast<size_t>(p - line)));
    prefix->first = line;
    prefix->quoted = 0;
    prefix->colon = nullptr;
    if (p[-1] == ',') {
        prefix->firstEnd = comma;
        while (p[-1] == ',' && p[0] == ' ') {
            const char* next = TokenEnd(p + 1);
            if (next == p + 1) return 0;
            p = next;
        }
        if (*p != ' ') return 0;
        prefix->list = 1;
    } else {
        const char* colon =
            static_cast<const char*>(memchr(line, ':', static_cast<size_t>(p - line)));
        if (colon == nullptr || colon == line || colon + 1 == p || comma != nullptr) return 0;
        for (const char* d = colon + 1; d < p; d++) {
            if (*d < '0' || *d > '9') return 0;
        }
        prefix->list = 0;
        prefix->firstEnd = line;
        prefix->colon = colon;
    }
    prefix->end = p;
    return 1;
}

// The fields between the prefix and the bracketed date, at most three,
// into fields; their count, or -1 when the date does not follow them.
static int FieldsBeforeDate(const char* p, const char* (&fields)[3]) {
    int count = 0;
    while (*p == ' ' && p[1] != '[') {
        if (count == 3) return -1;
        fields[count++] = p + 1;
        const char* next = TokenEnd(p + 1);
        if (next == p + 1) return -1;
        p = next;
    }
    if (*p != ' ' || p[1] != '[') return -1;
    return count;
}

// The space before the token that ends just before end; null when the
// token is empty or reaches the line's start.
static const char* SpaceBeforeToken(const char* line, const char* end) {
    const char* p = end;
    while (p > line && p[-1] != ' ') p--;
    if (p == end || p == line) return nullptr;
    return p - 1;
}

// A forwarded-for list holds whatever a visitor sent, spaces too
// ("[01/Jan/2037:00:00:00 +0000], 203.0.113.5"): such a list is found from
// its other side, as what stands before the identity and user fields of
// the bracketed date that precedes the request. Servers escape a quote in
// a header they log, so the line's first quote opens the request; a list
// that holds an escaped one is not read.
static int ReadSpacedListPrefix(const char* line, Prefix* prefix) {
    const char* quote = strchr(line, '"');
    if (quote == nullptr || quote - line < 4 || quote[-1] != ' ' || quote[-2] != ']') return 0;
    const char* open = quote - 2;
    while (open > line && *open != '[') open--;
    if (open == line || open[-1] != ' ') return 0;
    const char* user = SpaceBeforeToken(line, open - 1);
    const char* ident = user != nullptr ? SpaceBeforeToken(line, user) : nullptr;
    if (ident == nullptr) return 0;
    const char* comma =
        static_cast<const char*>(memchr(line, ',', static_cast<size_t>(ident - line)));
    // A list ends in an entry: a client field that ends in ',' is one
    // field too few before the date.
    if (comma == nullptr || comma == line || ident[-1] == ',') return 0;
    prefix->first = line;
    prefix->firstEnd = comma;
    prefix->end = ident;
    prefix->list = 1;
    prefix->quoted = 0;
    return 1;
}

// Reads the prefix and the fields between it and the date into fields:
// their count, or -1 when no prefix fits.
static int ReadPrefix(const char* line, Prefix* prefix, const char* (&fields)[3]) {
    int read = line[0] == '"' ? ReadQuotedPrefix(line, prefix) : ReadPlainPrefix(line, prefix);
    int count = read ? FieldsBeforeDate(prefix->end, fields) : -1;
    if (count >= 2 || line[0] == '"') return count;
    if (!ReadSpacedListPrefix(line, prefix)) return -1;
    return FieldsBeforeDate(prefix->end, fields);
}

// Only shapes that the Combined reading itself cannot read are taken: the
// bracketed date must stand where a prefix pushed it, one field or a list
// later than usual.
static int ReadPrefixedLine(const char* line, PrefixedLine* found);

// Most lines leave at the cheap test: the reading of a prefix stays out of
// line, so that its frame is set up only for the lines that may have one.
int FindPrefixedLine(const char* line, PrefixedLine* found) {
    if (!MayBePrefixed(line)) return 0;
    return ReadPrefixedLine(line, found);
}

__attribute__((noinline)) static int ReadPrefixedLine(const char* line, PrefixedLine* found) {
    Prefix prefix = {};
    const char* fields[3];
    int count = ReadPrefix(line, &prefix, fields);
    const char* visitor;
    const char* visitorEnd;
    const char* rest;
    if (count == 3) {
        // The prefix, then the client: a virtual host before it, or a
        // forwarded-for list naming the visitor behind the proxy it was.
        rest = fields[1];
        const char* first = prefix.first;
        const char* firstEnd = prefix.firstEnd;
        if (prefix.list && firstEnd > first && !(firstEnd - first == 1 && first[0] == '-')) {
            visitor = first;
            visitorEnd = firstEnd;
        } else {
            visitor = fields[0];
            visitorEnd = TokenEnd(fields[0]);
        }
    } else if (count == 2 && prefix.list && !prefix.quoted) {
        // The list is the client field itself; a quoted one is read whole
        // by the Combined reading already.
        rest = fields[0];
        visitor = prefix.first;
        visitorEnd = prefix.firstEnd;
    } else {
        return 0;
    }
    found->dialect = prefix.list ? Dialect::kCombinedForwardedFor : Dialect::kCombinedVirtualHost;
    found->visitorStart = static_cast<int>(visitor - line);
    found->visitorLen = static_cast<int>(visitorEnd - visitor);
    found->restStart = static_cast<int>(rest - line);
    found->vhostStart = 0;
    found->vhostLen = prefix.colon != nullptr ? static_cast<int>(prefix.colon - line) : 0;
    return 1;
}

}  // namespace tw
