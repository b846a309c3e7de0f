// Recognising the dialect of a log from its header lines or its first data
// line, and building the format string that says how its lines split.
#include "didudaze/detect.h"

#include <strings.h>

#include <cstring>

#include "common/output.h"
#include "common/text.h"
#include "didudaze/fields.h"
#include "didudaze/settings.h"

namespace tw {

// Built-in format strings.
static const char LOG_FORMAT_STR_ELF[] = "Shmw1qrcfa";
// Thirteen codes follow the leading 'T', matching the 12 tabs GrokLineFormat requires for this
// format.
static const char LOG_FORMAT_STR_WLF[] = "T4h?mw?uf?arc?";
static const char LOG_FORMAT_STR_IIS[] = "Chw29v?m??cr??xefa";
// Six codes follow the 'T', one for each column of a line with 5 tabs.
static const char LOG_FORMAT_STR_MacHTTP[] = "T29khxc";

// Names pair with mW3cFieldChars by position, so an insertion here needs its code at the same
// index there.
static const char* const mpW3cFieldStrs[] = {
    "DATE",        "TIME",        "RESULT",      "HOSTNAME",      "URL",       "BYTES_SENT",
    "AGENT",       "BYTES",       "CS-HOST",     "CS-IP",         "CS-STATUS", "CS-URI",
    "REFERER",     "SEARCH_ARGS", "USER",        "C-DNS",         "C-IP",      "C-URI-QUERY",
    "CS-URI-STEM", "SC-STATUS",   "CS(REFERER)", "CS(USER-AGENT)"};
static const char mW3cFieldChars[] = "29khxcacnprxfewnpexrfa";

static const char* const mpIis4FieldStrs[] = {
    "c-ip",           "c-username", "cs-username", "cs-uri-query", "cs-uri-stem", "cs(Referer)",
    "cs(User-Agent)", "date",       "s-ip",        "sc-bytes",     "sc-status",   "time"};
// Names may share a code: c-username and cs-username both give 'w'.
static const char mIis4FieldChars[] = "hwwexfa3mcr9";

static const char* const mpWebStarFieldStrs[] = {
    "DATE",       "TIME",           "RESULT",         "HOSTNAME",     "URL",
    "BYTES_SENT", "AGENT",          "BYTES",          "CS-HOST",      "CS-IP",
    "CS-STATUS",  "CS-URI",         "REFERER",        "SEARCH_ARGS",  "USER",
    "C-DNS",      "C-IP",           "C-URI-QUERY",    "CS-URI-STEM",  "SC-STATUS",
    "CS(HOST)",   "CS(REFERER)",    "CS(USER-AGENT)", "CS-URI-QUERY", "RESULT_CODE",
    "HOST",       "CONNECTION_NAME"};
// The '2' for DATE never reaches a format, because both callers that use this table pass a date
// code of their own.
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

// In the WebSTAR table the codes of DATE and RESULT depend on the kind of
// header that lists them.
static constexpr int kWebStarDateIndex = 0;
// Both indices are positions in mpWebStarFieldStrs; inserting a name ahead of RESULT means
// changing them too.
static constexpr int kWebStarResultIndex = 2;

// These checks compare each code string, less its terminator, with its name table. The counts 22,
// 12, 27 and 13 passed to BuildFormatFromFields are plain literals and must be changed by hand
// along with the tables.
static_assert(sizeof mW3cFieldChars - 1 == sizeof mpW3cFieldStrs / sizeof(char*), "W3C table");
static_assert(sizeof mIis4FieldChars - 1 == sizeof mpIis4FieldStrs / sizeof(char*), "IIS table");
static_assert(sizeof mWebStarFieldChars - 1 == sizeof mpWebStarFieldStrs / sizeof(char*),
              "WebSTAR table");
static_assert(sizeof mNetscapeFieldChars - 1 == sizeof mpNetscapeFieldStrs / sizeof(char*),
              "Netscape table");

void FormatState_Reset(FormatState* fs) {
    fs->formatKnown = 0;
    fs->knownFormat[0] = '\0';
    fs->curLogFormat = 0;
}

static void DebugFormatName(const char* text) {
    if (DidudAze_DebugEnabled()) OutText(text);
}

static void UseBuiltinFormat(FormatState* fs, const char* format, int dialect,
                             const char* debugText) {
    CopyText(fs->knownFormat, format);
    fs->formatKnown = 1;
    fs->curLogFormat = dialect;
    DebugFormatName(debugText);
}

// Runs only while no format is in force, so the site's own format applies only if no header has
// set one first. It reads the line without changing it, leaving a data line whole for the caller.
static int GrokLineFormat(FormatState* fs, const char* line) {
    const char* site = DidudAze_SiteLogFormat();
    if (site != nullptr) {
        CopyText(fs->knownFormat, site);
        fs->curLogFormat = 8;
        fs->formatKnown = 1;
        if (DidudAze_DebugEnabled()) {
            OutText("Specified: ");
            OutHtml(site);
            OutText("<br>");
        }
        return 1;
    }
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
    // Commas are tested first because the comma splitter cuts only at a comma followed by a space:
    // a line with 15 such separators also has enough spaces to pass the last test.
    if (commas > 14)
        UseBuiltinFormat(fs, LOG_FORMAT_STR_IIS, 3, "IIS/PWS<br>");
    else if (tabs == 12)
        UseBuiltinFormat(fs, LOG_FORMAT_STR_WLF, 5, "WebSite Windows Log Format<br>");
    else if (tabs == 5)
        UseBuiltinFormat(fs, LOG_FORMAT_STR_MacHTTP, 6, "WebSTAR/MacHTTP<br>");
    else if (spaces >= 6)
        UseBuiltinFormat(fs, LOG_FORMAT_STR_ELF, 10, "CLF/ELF<br>");
    else
        return 0;
    return 1;
}

// A line shorter than the prefix is no problem, since strncmp stops at the line's terminator.
static int StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Names are split with the space splitter from `start` of the line buffer;
// an empty name or the end of the line ends the list. Unknown names give
// '?', and codes beyond the width of a format are dropped.
static void BuildFormatFromFields(FormatState* fs, char* line, int start, char sep,
                                  const char* const* names, const char* codes, int count,
                                  int caseSensitive, char dateCode, char resultCode) {
    // Under dialect 4, "#Fields: date time cs-uri-stem foo" builds "S39x?" before trimming. The
    // '?' holds the place of the unknown name, so the codes after it still line up with their
    // columns.
    char format[kFieldSize];
    int len = 0;
    // The separator code describes the data lines; the names in the header are split at spaces
    // whatever it is.
    format[len++] = sep;
    FieldCursor cursor;
    StartFields(&cursor, line, start);
    for (;;) {
        // The splitter strips quotes and brackets, so "[%SYSDATE%]" is compared as "%SYSDATE%". It
        // also writes terminators into the line, which cannot be matched as a whole afterwards.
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
        // Keeps the last byte free for the terminator.
        if (len < kFieldSize - 1) format[len++] = code;
        NextField(&cursor);
    }
    format[len] = '\0';
    TrimLogFormat(format);
    CopyText(fs->knownFormat, format);
    fs->formatKnown = 1;
}

// Works in two steps: a "#Software:" line selects the dialect, and a later "#Fields:" line builds
// the format with that dialect's table. The format in force stays unchanged in between.
static void GrokW3cLine(FormatState* fs, char* line) {
    if (StartsWith(line, "#Software: Microsoft Internet Information Serv") ||
        StartsWith(line, "#Software: Dolphin Speedstar")) {
        fs->curLogFormat = 4;
        DebugFormatName("W3C: IIS4<br>");
        return;
    }
    if (strcmp(line, "#Software: WebSTAR/2.1") == 0) {
        fs->curLogFormat = 9;
        DebugFormatName("W3C: WebStar 2.1<br>");
        return;
    }
    // Without a dialect chosen by a "#Software:" line, the "#Fields:" line belongs to
    // GrokWebStarLine, which has already split it by now.
    if (fs->curLogFormat != 4 && fs->curLogFormat != 9) return;
    if (StartsWith(line, "#Date:")) return;
    if (StartsWith(line, "#Fields:")) {
        if (fs->curLogFormat == 9) {
            BuildFormatFromFields(fs, line, 9, 'T', mpW3cFieldStrs, mW3cFieldChars, 22, 0, 0, 0);
        } else {
            BuildFormatFromFields(fs, line, 9, 'S', mpIis4FieldStrs, mIis4FieldChars, 12, 0, 0, 0);
        }
    }
}

// The two headers give different codes for the same names: "DATE TIME RESULT" becomes "T59k" after
// "!!LOG_FORMAT " and "T39r" after "#Fields: ".
static void GrokWebStarLine(FormatState* fs, char* line) {
    // Must come before the shorter prefix below, which this line matches too.
    if (StartsWith(line, "!!LOG_FORMAT COMMON_LOG_FORMAT")) {
        UseBuiltinFormat(fs, LOG_FORMAT_STR_ELF, 1, "WebStar CLF/ELF<br>");
        return;
    }
    if (StartsWith(line, "!!LOG_FORMAT ")) {
        fs->curLogFormat = 1;
        DebugFormatName("WebStar LogFormat<br>");
        BuildFormatFromFields(fs, line, 13, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '5',
                              'k');
        return;
    }
    // Dialects 4 and 9 are left out because GrokW3cLine reads their field list with other tables
    // and needs the line unsplit.
    if (StartsWith(line, "#Fields:") && fs->curLogFormat != 4 && fs->curLogFormat != 9) {
        fs->curLogFormat = 2;
        DebugFormatName("WebStar Fields<br>");
        BuildFormatFromFields(fs, line, 9, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '3',
                              'r');
    }
}

static void GrokNetscapeLine(FormatState* fs, char* line) {
    // A line with a tab is ignored, and the format in force stays as it was.
    if (strchr(line, '\t') != nullptr) return;
    // The names start after the 7 characters of "format=". A literal "-" between them matches no
    // name and takes a '?'.
    BuildFormatFromFields(fs, line, 7, 'S', mpNetscapeFieldStrs, mNetscapeFieldChars, 13, 1, 0, 0);
    fs->curLogFormat = 7;
    DebugFormatName("Netscape<br>");
}

// Routes the line in the buffer: 1 for a data line with a format in force,
// 0 for a comment, a header, or a line no format fits.
int RouteLine(FormatState* fs, char* line) {
    char first = line[0];
    if (first == '\0' || first == ';') return 0;
    if (first == '#') {
        // The order is safe for both: when the first call splits a "#Fields:" line it also sets
        // dialect 2, which makes the second one return without reading it.
        GrokWebStarLine(fs, line);
        GrokW3cLine(fs, line);
        return 0;
    }
    if (first == '!' && line[1] == '!') {
        GrokWebStarLine(fs, line);
        return 0;
    }
    if (StartsWith(line, "format=")) {
        GrokNetscapeLine(fs, line);
        return 0;
    }
    // The guess is made once and then kept until a header replaces it. A line that fits nothing is
    // dropped, and the next data line is tried.
    if (!fs->formatKnown && !GrokLineFormat(fs, line)) return 0;
    return 1;
}

}  // namespace tw
