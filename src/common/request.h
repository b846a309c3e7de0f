// The two records the entry owns for the whole run: the report request and
// the captured CGI environment. Every module receives pointers to them.
#pragma once

#include <cstdint>

namespace tw {

// Widths count the terminator.
constexpr int kPathSize = 260;      // paths and patterns
constexpr int kFieldSize = 244;     // parameters, log fields, list items, formats
constexpr int kNameSize = 100;      // names, CGI variables
constexpr int kPasswordSize = 256;  // 255 characters of a password
constexpr int kLineSize = 1536;     // one line of a log or of the configuration file
constexpr int kDateTextSize = 20;   // MMDDYYYY
constexpr int kMonthDaySize = 3;    // two characters as entered

// The URL path of the program's images when TallywhirlPath names none.
constexpr char kDefaultImagePath[] = "/tallywhirl";

// Strength of the source of a levelled setting; a setter takes a new value
// when its level is at least the held one.
using SourceLevel = int;
constexpr SourceLevel kLevelDefaultLow = 0;  // log format, extra header, extra footer
constexpr SourceLevel kLevelDefault = 1;     // date order, GMT correction
constexpr SourceLevel kLevelForm = 2;        // form field or command-line word
constexpr SourceLevel kLevelConfig = 3;      // global line of the configuration file
constexpr SourceLevel kLevelAccount = 4;     // item of the user's account line

// The order of day, month and year in a numeric date. The values are the
// numbers the orders have always had.
enum class DateOrder : int { kDmy = 1, kDym = 2, kMdy = 3, kMyd = 4, kYdm = 5, kYmd = 6 };

// The log source's levelled settings as the form, the configuration file
// and the account line give them (see logsource/settings.h for the rules).
// A zeroed record holds the defaults: no site format, the date order MDY,
// no GMT correction.
struct LogSourceSettings {
    char siteFormat[kFieldSize];  // the site's own format string
    SourceLevel siteFormatLevel;  // 0 while no source has set one
    DateOrder dateOrder;          // 0 while no source has set one: MDY
    SourceLevel dateOrderLevel;
    int32_t fixGmt;
    SourceLevel fixGmtLevel;
};

// The page a request asks for: the report, or one of the information
// pages named by the single word of the query or the command line.
enum class SpecialPage : int32_t { kReport, kAbout, kCredits, kRemoteDebug };

// The look of the report and error pages. kDefault is the classic page;
// it differs from kClassic only in that the configuration file's global Style
// key may still replace it, so that a visitor's or a shell's choice wins.
enum class PageStyle : int32_t { kDefault, kClassic, kModern };
// What a report is written as: the page, a JSON document or a CSV table.
enum class OutputFormat : int32_t { kHtml, kJson, kCsv };

// One top-N table's switch.
struct ReportSwitch {
    int32_t enabled;
    int32_t top;           // rows to show; 0 shows all
    int32_t greater;       // smallest count still shown
    int32_t topIsPercent;  // top is a percentage of the list's rows
};

struct ReportRequest {
    char configFile[kPathSize];
    // FollowLogLinks: a link among the logs may lead anywhere, not only into
    // the log directory's own tree.
    int32_t followLogLinks;
    // SummaryDir: the summary files lie here instead of beside the logs.
    char summaryDir[kPathSize];
    int32_t configNamed;  // configFile named from a shell: no fallback to the default
    // The configuration file read belongs to the user running the program
    // and no one else may write it (from its fstat when it was read).
    int32_t configOwnedByRunner;
    // The account line says trusted=1: its owner may run it from a shell
    // without the password.
    int32_t trusted;
    char tallywhirlPath[kPathSize];
    char findPath[kFieldSize];
    uint8_t findCaseSensitive;
    uint8_t findPattern;
    char accountFind[kFieldSize];
    char formFind[kFieldSize];
    char title[kFieldSize];
    char homeUrl[kFieldSize];
    char filterDomains[kFieldSize];
    char filterFileTypes[kFieldSize];
    char dateStart[kDateTextSize];
    char dateEnd[kDateTextSize];
    char startMonth[kMonthDaySize];
    char startDay[kMonthDaySize];
    int32_t startYear;
    char endMonth[kMonthDaySize];
    char endDay[kMonthDaySize];
    int32_t endYear;
    char logs[kPathSize];
    char accessLog[kPathSize];
    char summary[kPathSize];
    LogSourceSettings logSource;
    int32_t dailyTotals;
    int32_t hitsPerDayOfWeek;
    int32_t hitsPerHour;
    ReportSwitch badUrls;
    ReportSwitch browsers;
    ReportSwitch requests;
    ReportSwitch domainTypes;
    ReportSwitch domains;
    ReportSwitch search;
    int32_t searchCaseSensitive;
    ReportSwitch referrers;
    ReportSwitch badReferrers;
    int32_t badUrlReferrers;
    int32_t filterReferrers;
    int32_t subdirs;
    char networks[kPathSize];
    char username[kNameSize];
    char password[kPasswordSize];
    int32_t passwordTooLong;  // the typed password had over 255 characters
    char errorLog[kPathSize];
    char accountPassword[kPasswordSize];
    int32_t accountPasswordTooLong;  // the account's password had over 255 characters
    int32_t remoteDebugEnabled;
    int32_t debug;
    int32_t debugSources;  // bit (1 << level) per source that set debug
    int32_t priority;
    char* extraFooter;  // owned heap text or null
    char* extraHeader;  // owned heap text or null
    SpecialPage specialPage;
    char internalIp[kFieldSize];
    char userPasswords[kPathSize];
    char authRealm[kFieldSize];
    char authUser[kFieldSize];
    // The virtual host the report is of (as given; compared ignoring case),
    // empty for every host. vhostFixed: an account line named it, and no
    // form or shell word changes it, so that one account cannot read
    // another's site from a shared log.
    char vhost[kFieldSize];
    int32_t vhostFixed;
    ReportSwitch vhosts;  // the Virtual Hosts section
    int32_t showQuery;
    int32_t dnsLookupEnabled;
    int32_t smartMemoryEnabled;
    int32_t smartMemoryDisabled;
    int32_t smartMemoryKeepEntries;
    int32_t smartMemoryReclaimSize;
    int32_t smartMemoryMaxMemoryToAllocate;
    int32_t flushToServer;
    // Threads of the analysis: 0 the default (the online processors, at most
    // kMaxThreads). The command-line word beats the configuration key.
    int32_t threads;
    int32_t threadsFromShell;
    // The robots and agent sections, and the robots filter: robotsExcluded
    // leaves robots' hits out of every other section and the totals,
    // robotsOnly keeps only theirs. robotsFilterSet: a form or account
    // line chose, which the configuration file's default then leaves alone.
    ReportSwitch robots;
    ReportSwitch statusCodes;
    ReportSwitch browserFamilies;
    ReportSwitch systems;
    int32_t robotsExcluded;
    int32_t robotsOnly;
    int32_t robotsFilterSet;
    char robotsFile[kPathSize];
    char agentRulesFile[kPathSize];
    // The visitors and countries sections, off unless asked; the country
    // database in the MaxMind DB format, "" when none is configured.
    ReportSwitch visitors;
    ReportSwitch countries;
    char countryDatabase[kPathSize];
    PageStyle style;
    // The report's format and the strength of the source that chose it
    // (0 none, then a global line, an account line, the form or shell).
    OutputFormat output;
    int32_t outputLevel;
    int32_t cgiHeadWritten;  // the response's header lines are out (CGI)
};

constexpr int kCgiFieldSize = 100;
constexpr int kQueryStringSize = 200;

// The CGI variables the program reads; an unset variable is an empty slot.
struct CgiEnvironment {
    char CONTENT_LENGTH[kCgiFieldSize];
    char QUERY_STRING[kQueryStringSize];
    char REMOTE_ADDR[kCgiFieldSize];
    char REMOTE_HOST[kCgiFieldSize];
    char REQUEST_METHOD[kCgiFieldSize];
    char SCRIPT_NAME[kCgiFieldSize];
    char SERVER_ADMIN[kCgiFieldSize];
    int32_t commandLine;
};

}  // namespace tw
