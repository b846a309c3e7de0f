// Dialect detection: which format string a log's lines follow.
#pragma once

#include "common/request.h"
#include "logsource/settings.h"

namespace tw {

// The dialects a log's lines can follow. The values are the numbers the
// dialects have always had (the debugging rows and older tools name them
// so); new ones are numbered after the described ones.
enum class Dialect : int {
    kNone = 0,                   // not known yet
    kWebStarLogFormat = 1,       // a WebSTAR "!!LOG_FORMAT" header
    kWebStarFields = 2,          // a WebSTAR "#Fields:" header
    kIis = 3,                    // IIS/PWS comma-separated
    kW3cIis4 = 4,                // W3C, written by IIS 4
    kWebSite = 5,                // WebSite Windows Log Format
    kWebStarMacHttp = 6,         // WebSTAR/MacHTTP tab-separated
    kNetscape = 7,               // Netscape "format=" header
    kSiteFormat = 8,             // the site's own format string
    kW3cWebStar21 = 9,           // W3C, written by WebSTAR 2.1
    kCombined = 10,              // CLF/ELF
    kW3cExtended = 11,           // W3C extended of any software
    kCombinedVirtualHost = 12,   // CLF/ELF behind a virtual host
    kCombinedForwardedFor = 13,  // CLF/ELF with forwarded-for lists
    kJsonLines = 14,             // one JSON object a line (nginx, Caddy, Traefik)
    kLoadBalancer = 15,          // AWS application or classic load balancer
    kS3Access = 16,              // AWS S3 server access log
    kCloudFront = 17,            // CloudFront lines without a #Fields header
    kHaproxySyslog = 18          // HAProxy's httplog lines inside syslog lines
};

// What one reader knows of the dialect of the log it reads.
struct FormatState {
    int formatKnown;
    char knownFormat[kFieldSize];  // the format string in force
    Dialect curLogFormat;
    // A W3C extended field list leaves its separator to the first data line
    // after it: tabs when that line holds one, runs of spaces otherwise.
    int w3cSepPending;
    int blankRuns;  // 1: a run of spaces separates fields, as one space does
};

// The Combined fields that follow the client, for a line behind a prefix.
inline constexpr char kCombinedAfterClient[] = "Smw1qrcfa";

// Where a Combined line that begins with a virtual host or a forwarded-for
// list keeps its parts; offsets into the line.
struct PrefixedLine {
    Dialect dialect;   // kCombinedVirtualHost or kCombinedForwardedFor
    int visitorStart;  // the visitor: the first address of a list, else the client
    int visitorLen;
    int restStart;   // the identity column; the Combined fields follow it
    int vhostStart;  // a virtual host prefix's name, without its ":port"
    int vhostLen;    // 0 for a forwarded-for list
};

// No format known and no dialect, as at the start of every log file.
void FormatStateReset(FormatState* fs);
// Routes one terminated line: header lines (starting with '#', "!!" or
// "format=") update *fs and give 0, so do comments (';') and empty lines;
// a data line gives 1 once a format is in force, guessed from the line's
// separators when none is known yet (0 when none fits). Header lines are
// split in place. The site's format of the settings, when set, is the one
// in force; with their debugging on, the dialect's name goes to the page.
int RouteLine(const ReaderSettings* settings, FormatState* fs, char* line);
// 1 when the terminated line reads as a Combined line behind a prefix:
// "vhost:port client ident user [date] ...", "a, b ident user [date] ..."
// or a forwarded-for list, quoted or not, before the client field. The line
// is not changed. 0 for any other line, a plain Combined line included.
int FindPrefixedLine(const char* line, PrefixedLine* found);

}  // namespace tw
