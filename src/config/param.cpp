// The parameter table: one text name=value becomes a change of the report
// request or of a log-source setting.
#include "config/param.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "config/filename.h"
#include "config/relative_range.h"
#include "logsource/settings.h"

namespace tw {

// The sources a row admits, one bit per ParamSource.
constexpr unsigned kFromShell = 1u << kShell;
constexpr unsigned kFromCgiForm = 1u << kCgiForm;
constexpr unsigned kFromConfigFile = 1u << kConfigFile;
constexpr unsigned kFromAccountLine = 1u << kAccountLine;
// The form and the command line have always been one source, and so have
// the two kinds of configuration line; a row that should tell them apart
// names the single bits.
constexpr unsigned kFromForm = kFromShell | kFromCgiForm;
constexpr unsigned kFromIni = kFromConfigFile | kFromAccountLine;
// The sources count from 0 in the order of ParamSource, so their bits are 1, 2, 4 and 8: kFromForm
// is 3, kFromIni is 12 and this mask is 15.
constexpr unsigned kFromAny = kFromForm | kFromIni;
// Raw markup and file names are an administrator's to give. Any site can
// make a visitor's browser post a form to an open account, so a CGI form
// never sets them; the shell and both kinds of configuration line do.
constexpr unsigned kFromTrusted = kFromShell | kFromIni;

enum class ParamId {
    kConfig,
    kAccountPassword,
    kAccessLog,
    kLogs,
    kAuthRealm,
    kAuthUser,
    kShowQuery,
    kSummary,
    kUsername,
    kPassword,
    kFind,
    kFindCaseSensitive,
    kFindPattern,
    kTitle,
    kUrl,
    kStartMonth,
    kStartDay,
    kStartYear,
    kEndMonth,
    kEndDay,
    kEndYear,
    kDate,
    kFilterDomains,
    kFilterFileTypes,
    kSearchCaseSensitive,
    kBadUrlReferrers,
    kFilterReferrers,
    kSubdirs,
    kDailyTotals,
    kHitsPerDayOfWeek,
    kHitsPerHour,
    kFixGmt,
    kDateFormat,
    kLogFormat,
    kExtraFooter,
    kExtraHeader,
    kPriority,
    kDebug,
    kDnsLookupEnabled,
    kSmartMemoryDisabled,
    kFlushToServer,
    kThreads,
    kRobotsExcluded,
    kRobotsOnly,
    kStyle,
    kOutput,
    kTrusted,
    kVhost,
};

struct ParamRow {
    const char* name;
    ParamId id;
    unsigned sources;
};

// Tried in order; the first row whose name matches and which admits the
// source decides. "password" is here twice: the account's own password
// from a configuration line, the typed one from the form.
static const ParamRow kParamRows[] = {
    {"config", ParamId::kConfig, kFromForm},
    {"password", ParamId::kAccountPassword, kFromIni},
    {"AccessLog", ParamId::kAccessLog, kFromIni},
    {"logs", ParamId::kLogs, kFromIni},
    {"authrealm", ParamId::kAuthRealm, kFromAny},
    {"authuser", ParamId::kAuthUser, kFromAny},
    {"showquery", ParamId::kShowQuery, kFromAny},
    {"summary", ParamId::kSummary, kFromTrusted},
    {"username", ParamId::kUsername, kFromForm},
    {"password", ParamId::kPassword, kFromForm},
    {"find", ParamId::kFind, kFromAny},
    {"find_casesensitive", ParamId::kFindCaseSensitive, kFromAny},
    {"find_pattern", ParamId::kFindPattern, kFromAny},
    {"title", ParamId::kTitle, kFromAny},
    {"url", ParamId::kUrl, kFromAny},
    {"sm", ParamId::kStartMonth, kFromAny},
    {"sd", ParamId::kStartDay, kFromAny},
    {"sy", ParamId::kStartYear, kFromAny},
    {"em", ParamId::kEndMonth, kFromAny},
    {"ed", ParamId::kEndDay, kFromAny},
    {"ey", ParamId::kEndYear, kFromAny},
    {"date", ParamId::kDate, kFromAny},
    {"filter_domains", ParamId::kFilterDomains, kFromAny},
    {"filter_filetypes", ParamId::kFilterFileTypes, kFromAny},
    {"search_casesensitive", ParamId::kSearchCaseSensitive, kFromAny},
    {"badurl_referrers", ParamId::kBadUrlReferrers, kFromAny},
    {"filter_referrers", ParamId::kFilterReferrers, kFromAny},
    {"subdirs", ParamId::kSubdirs, kFromAny},
    {"dailytotals", ParamId::kDailyTotals, kFromAny},
    {"hitsperdayofweek", ParamId::kHitsPerDayOfWeek, kFromAny},
    {"hitsperhour", ParamId::kHitsPerHour, kFromAny},
    {"fixgmt", ParamId::kFixGmt, kFromAny},
    {"dateformat", ParamId::kDateFormat, kFromAny},
    {"logformat", ParamId::kLogFormat, kFromAny},
    {"extrafooter", ParamId::kExtraFooter, kFromTrusted},
    {"extraheader", ParamId::kExtraHeader, kFromTrusted},
    {"priority", ParamId::kPriority, kFromAny},
    {"debug", ParamId::kDebug, kFromAny},
    // A blocking look-up per visitor, and the memory cap's removal, cost the
    // server time and memory, so a CGI form (which any site can make a
    // visitor's browser post) sets neither, as it sets no thread count.
    {"dnslookupenabled", ParamId::kDnsLookupEnabled, kFromTrusted},
    {"smartmemorydisabled", ParamId::kSmartMemoryDisabled, kFromShell},
    {"flushtoserver", ParamId::kFlushToServer, kFromAny},
    // A visitor's form must not choose how much of the server one report
    // takes.
    {"threads", ParamId::kThreads, kFromShell},
    // Only the account line itself can say that its owner needs no password.
    {"trusted", ParamId::kTrusted, kFromAccountLine},
    {"robots_excluded", ParamId::kRobotsExcluded, kFromAny},
    {"robots_only", ParamId::kRobotsOnly, kFromAny},
    {"style", ParamId::kStyle, kFromAny},
    {"output", ParamId::kOutput, kFromAny},
    {"vhost", ParamId::kVhost, kFromForm | kFromAccountLine},
};

// A top-N table, the three parameter names that drive it (T, T_top and
// T_greater) and the sources they are taken from.
struct SwitchRow {
    const char* name;
    // A pointer to member lets one loop in ApplySwitch serve all the tables: req->*field is the
    // switch of that table in the request at hand.
    ReportSwitch ReportRequest::*field;
    unsigned sources;
};

static const SwitchRow kSwitchRows[] = {
    {"badurls", &ReportRequest::badUrls, kFromAny},
    {"browsers", &ReportRequest::browsers, kFromAny},
    {"requests", &ReportRequest::requests, kFromAny},
    {"search", &ReportRequest::search, kFromAny},
    {"badreferrers", &ReportRequest::badReferrers, kFromAny},
    {"domaintypes", &ReportRequest::domainTypes, kFromAny},
    {"domains", &ReportRequest::domains, kFromAny},
    {"referrers", &ReportRequest::referrers, kFromAny},
    {"robots", &ReportRequest::robots, kFromAny},
    {"statuscodes", &ReportRequest::statusCodes, kFromAny},
    {"browserfamilies", &ReportRequest::browserFamilies, kFromAny},
    {"systems", &ReportRequest::systems, kFromAny},
    {"visitors", &ReportRequest::visitors, kFromAny},
    {"countries", &ReportRequest::countries, kFromAny},
    {"vhosts", &ReportRequest::vhosts, kFromAny},
};

// The levels of the values the extra header and footer hold, process-wide
// beside the owned texts of the one request a run serves: the request
// record has no room for them. ParamReset restores them.
static SourceLevel mExtraHeaderSource = kLevelDefaultLow;
static SourceLevel mExtraFooterSource = kLevelDefaultLow;

void ApplyPageStyle(const char* value, ReportRequest* req) {
    if (EqualNoCase(value, "classic"))
        req->style = PageStyle::kClassic;
    else if (EqualNoCase(value, "modern"))
        req->style = PageStyle::kModern;
}

static const ParamRow* FindRow(const char* name, unsigned from);
static void ApplyPassword(ParamId id, const char* value, ReportRequest* req);
static void ApplyRow(ParamId id, const char* value, ParamSource source, ReportRequest* req);
static bool ApplyTextRow(ParamId id, const char* value, ReportRequest* req);
static bool ApplyNumberRow(ParamId id, const char* value, ReportRequest* req);
static void ApplyRuledRow(ParamId id, const char* value, ParamSource source, ReportRequest* req);
static bool ApplySwitch(const char* name, const char* value, unsigned from, ReportRequest* req);
static void SetVhost(const char* value, ParamSource source, ReportRequest* req);
static void SetOwnedText(char** field, SourceLevel* held, const char* text, SourceLevel level);
static int ItemCount(const char* value);
static bool EndsWithPercent(const char* text);

void ParamReset() {
    mExtraHeaderSource = kLevelDefaultLow;
    mExtraFooterSource = kLevelDefaultLow;
}

SourceLevel SourceLevelOf(ParamSource source) {
    switch (source) {
        case kShell:
        case kCgiForm:
            return kLevelForm;
        case kConfigFile:
            return kLevelConfig;
        case kAccountLine:
            return kLevelAccount;
    }
    return kLevelForm;
}

void CompareParam(const char* text, ReportRequest* req, CgiEnvironment* env, ParamSource source) {
    (void)env;
    if (text == nullptr) return;
    char name[kFieldSize];
    char value[kFieldSize];
    size_t nameLen = 0;
    size_t valueLen = 0;
    const char* p = text;
    for (; *p != '\0' && *p != '='; p++) {
        if (nameLen < sizeof name - 1) name[nameLen++] = *p;
    }
    // A password is taken whole from after the first "=" (a password
    // "ab=cd" is not "abcd"); other values drop every "=", as they always
    // have.
    const char* rawValue = *p == '=' ? p + 1 : p;
    for (; *p != '\0'; p++) {
        if (*p != '=' && valueLen < sizeof value - 1) value[valueLen++] = *p;
    }
    name[nameLen] = '\0';
    value[valueLen] = '\0';

    const unsigned from = 1u << source;
    // No row name is also one of a switch's three names, so the order of
    // the two lookups decides nothing.
    const ParamRow* row = FindRow(name, from);
    if (row != nullptr && (row->id == ParamId::kPassword || row->id == ParamId::kAccountPassword)) {
        ApplyPassword(row->id, rawValue, req);
    } else if (row != nullptr) {
        ApplyRow(row->id, value, source, req);
    } else {
        ApplySwitch(name, value, from, req);
    }
}

void ReturnValue(char* dst, size_t size, const char* value, int n) {
    if (size == 0) return;
    dst[0] = '\0';
    if (value == nullptr) return;
    int count = ItemCount(value);
    // The walk below depends on this test: item n has n - 1 commas before it, so strchr cannot
    // return null there. For "a,,c" the count is 3 and item 2 is empty.
    if (n < 1 || n > count) return;
    const char* p = value;
    for (int skipped = 1; skipped < n; skipped++) p = strchr(p, ',') + 1;
    const char* end = strchr(p, ',');
    CopyTextLen(dst, size, p, end != nullptr ? static_cast<size_t>(end - p) : strlen(p));
}

int StrToYear4(const char* text, int current) {
    if (text == nullptr || text[0] == '\0') return current;
    int32_t n = LeadingInt(text);
    if (n < 0) return current;
    if (n >= 39 && n <= 138) return n + 1900;
    // Negative numbers are gone by now, so this range is 0 to 38. The century turns between 38 and
    // 39: "38" gives 2038, "39" gives 1939, and "100" gives 2000 just as "0" does.
    if (n <= 38) return n + 2000;
    if (n >= 1900 && n <= 2038) return n;
    return current;
}

void SetExtraHeader(const char* text, SourceLevel level, ReportRequest* req) {
    SetOwnedText(&req->extraHeader, &mExtraHeaderSource, text, level);
}

void SetExtraFooter(const char* text, SourceLevel level, ReportRequest* req) {
    SetOwnedText(&req->extraFooter, &mExtraFooterSource, text, level);
}

void FreeExtraTexts(ReportRequest* req) {
    if (req == nullptr) return;
    free(req->extraFooter);
    free(req->extraHeader);
    req->extraFooter = nullptr;
    req->extraHeader = nullptr;
}

// The rows whose value is read as a number.
static bool TakesNumber(ParamId id) {
    switch (id) {
        case ParamId::kShowQuery:
        case ParamId::kFindCaseSensitive:
        case ParamId::kFindPattern:
        case ParamId::kSearchCaseSensitive:
        case ParamId::kBadUrlReferrers:
        case ParamId::kFilterReferrers:
        case ParamId::kSubdirs:
        case ParamId::kDailyTotals:
        case ParamId::kHitsPerDayOfWeek:
        case ParamId::kHitsPerHour:
        case ParamId::kPriority:
        case ParamId::kDebug:
        case ParamId::kDnsLookupEnabled:
        case ParamId::kSmartMemoryDisabled:
        case ParamId::kFlushToServer:
        case ParamId::kThreads:
        case ParamId::kFixGmt:
        case ParamId::kStartYear:
        case ParamId::kEndYear:
        case ParamId::kRobotsExcluded:
        case ParamId::kRobotsOnly:
        case ParamId::kTrusted:
            return true;
        default:
            return false;
    }
}

ParamKind KindOfParam(const char* name, ParamSource source) {
    const unsigned from = 1u << source;
    const ParamRow* row = FindRow(name, from);
    if (row != nullptr) return TakesNumber(row->id) ? ParamKind::kNumber : ParamKind::kText;
    for (const SwitchRow& sw : kSwitchRows) {
        const size_t len = strlen(sw.name);
        if (strncasecmp(name, sw.name, len) != 0) continue;
        const char* rest = name + len;
        if (rest[0] != '\0' && !EqualNoCase(rest, "_top") && !EqualNoCase(rest, "_greater"))
            continue;
        return (sw.sources & from) != 0 ? ParamKind::kSwitch : ParamKind::kOtherSources;
    }
    return FindRow(name, ~0u) != nullptr ? ParamKind::kOtherSources : ParamKind::kUnknown;
}

// The source is part of the match, which is how "password" reaches its second row from a form and
// its first from an account line.
static const ParamRow* FindRow(const char* name, unsigned from) {
    for (const ParamRow& row : kParamRows) {
        if ((row.sources & from) != 0 && EqualNoCase(name, row.name)) return &row;
    }
    return nullptr;
}

// A password keeps its 255 characters (longer than the other values); a
// longer one is marked, so that access refuses it instead of comparing a
// cut copy that a shorter password would match.
static void ApplyPassword(ParamId id, const char* value, ReportRequest* req) {
    const int32_t tooLong = strlen(value) > kPasswordSize - 1 ? 1 : 0;
    if (id == ParamId::kPassword) {
        CopyText(req->password, value);
        req->passwordTooLong = tooLong;
    } else {
        CopyText(req->accountPassword, value);
        req->accountPasswordTooLong = tooLong;
    }
}

static void ApplyRow(ParamId id, const char* value, ParamSource source, ReportRequest* req) {
    if (id == ParamId::kStyle) {
        ApplyPageStyle(value, req);
        return;
    }
    if (id == ParamId::kVhost) {
        SetVhost(value, source, req);
        return;
    }
    if (ApplyTextRow(id, value, req)) return;
    if (ApplyNumberRow(id, value, req)) return;
    ApplyRuledRow(id, value, source, req);
}

// The rows that copy the value into a text of the request as it stands.
static bool ApplyTextRow(ParamId id, const char* value, ReportRequest* req) {
    switch (id) {
        case ParamId::kAccessLog:
            CopyText(req->accessLog, value);
            return true;
        case ParamId::kLogs:
            CopyText(req->logs, value);
            return true;
        case ParamId::kSummary:
            CopyText(req->summary, value);
            return true;
        case ParamId::kUsername:
            CopyText(req->username, value);
            return true;
        case ParamId::kTitle:
            CopyText(req->title, value);
            return true;
        case ParamId::kStartMonth:
            CopyText(req->startMonth, value);
            return true;
        case ParamId::kStartDay:
            CopyText(req->startDay, value);
            return true;
        case ParamId::kEndMonth:
            CopyText(req->endMonth, value);
            return true;
        case ParamId::kEndDay:
            CopyText(req->endDay, value);
            return true;
        case ParamId::kFilterDomains:
            CopyText(req->filterDomains, value);
            return true;
        case ParamId::kFilterFileTypes:
            CopyText(req->filterFileTypes, value);
            return true;
        default:
            return false;
    }
}

// The rows that set a number or a switch of the request from the value's
// leading integer.
static bool ApplyNumberRow(ParamId id, const char* value, ReportRequest* req) {
    switch (id) {
        case ParamId::kShowQuery:
            req->showQuery = LeadingInt(value);
            return true;
        case ParamId::kFindCaseSensitive:
            req->findCaseSensitive = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            return true;
        case ParamId::kFindPattern:
            req->findPattern = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            return true;
        case ParamId::kSearchCaseSensitive:
            req->searchCaseSensitive = LeadingInt(value);
            return true;
        case ParamId::kBadUrlReferrers:
            req->badUrlReferrers = LeadingInt(value);
            return true;
        case ParamId::kFilterReferrers:
            req->filterReferrers = LeadingInt(value);
            return true;
        case ParamId::kSubdirs:
            req->subdirs = LeadingInt(value);
            return true;
        case ParamId::kDailyTotals:
            req->dailyTotals = LeadingInt(value);
            return true;
        case ParamId::kHitsPerDayOfWeek:
            req->hitsPerDayOfWeek = LeadingInt(value);
            return true;
        case ParamId::kHitsPerHour:
            req->hitsPerHour = LeadingInt(value);
            return true;
        case ParamId::kPriority:
            req->priority = LeadingInt(value);
            return true;
        case ParamId::kDnsLookupEnabled:
            req->dnsLookupEnabled = LeadingInt(value);
            return true;
        case ParamId::kFlushToServer:
            req->flushToServer = LeadingInt(value);
            return true;
        case ParamId::kRobotsExcluded:
            req->robotsExcluded = LeadingInt(value);
            req->robotsFilterSet = 1;
            return true;
        case ParamId::kRobotsOnly:
            req->robotsOnly = LeadingInt(value);
            req->robotsFilterSet = 1;
            return true;
        case ParamId::kTrusted:
            req->trusted = LeadingInt(value);
            return true;
        default:
            return false;
    }
}

// The rows with a rule of their own: a check of the value, a choice by
// source, a levelled setting or a second field set with the first.
static void ApplyRuledRow(ParamId id, const char* value, ParamSource source, ReportRequest* req) {
    const bool fromForm = source == kShell || source == kCgiForm;
    const SourceLevel level = SourceLevelOf(source);
    switch (id) {
        case ParamId::kConfig:
            // A shell user may read any file they can; from a CGI form only a
            // file of the working directory may be chosen, anything else
            // keeps the default.
            if (source == kShell) {
                CopyText(req->configFile, value);
                req->configNamed = 1;
            } else if (IsPlainFileName(value)) {
                CopyText(req->configFile, value);
            }
            break;
        case ParamId::kAuthRealm:
            if (!fromForm || req->authRealm[0] == '\0') CopyText(req->authRealm, value);
            break;
        case ParamId::kAuthUser:
            if (!fromForm || req->authUser[0] == '\0') CopyText(req->authUser, value);
            break;
        case ParamId::kFind:
            if (fromForm) {
                CopyText(req->formFind, value);
            } else {
                CopyText(req->accountFind, value);
            }
            break;
        case ParamId::kUrl: {
            CopyText(req->homeUrl, value);
            size_t len = strlen(req->homeUrl);
            if (len > 0 && req->homeUrl[len - 1] == '/') req->homeUrl[len - 1] = '\0';
            break;
        }
        case ParamId::kStartYear:
            req->startYear = StrToYear4(value, req->startYear);
            break;
        case ParamId::kEndYear:
            req->endYear = StrToYear4(value, req->endYear);
            break;
        case ParamId::kDate:
            if (RelativeRange(value, RunNow(), req->dateStart, sizeof req->dateStart, req->dateEnd,
                              sizeof req->dateEnd))
                break;
            ReturnValue(req->dateStart, value, 1);
            ReturnValue(req->dateEnd, value, 2);
            break;
        case ParamId::kFixGmt:
            SetFixGmt(&req->logSource, value, level);
            break;
        case ParamId::kDateFormat:
            SetDateOrder(&req->logSource, value, level);
            break;
        case ParamId::kLogFormat:
            SetSiteLogFormat(&req->logSource, value, level);
            break;
        case ParamId::kExtraFooter:
            SetExtraFooter(value, level, req);
            break;
        case ParamId::kExtraHeader:
            SetExtraHeader(value, level, req);
            break;
        case ParamId::kDebug:
            req->debug = LeadingInt(value);
            if (level >= 0 && level < 31) req->debugSources |= (1 << level);
            break;
        case ParamId::kSmartMemoryDisabled:
            req->smartMemoryDisabled = LeadingInt(value);
            if (req->smartMemoryDisabled != 0) req->smartMemoryEnabled = 0;
            break;
        case ParamId::kThreads:
            req->threads = LeadingInt(value);
            req->threadsFromShell = 1;
            break;
        case ParamId::kOutput:
            SetOutputFormat(value, fromForm ? kOutputFromForm : kOutputFromAccount, req);
            break;
        default:
            break;
    }
}

// The three forms T=E[,N[,G]], T_top=N[%] and T_greater=G of every table.
static bool ApplySwitch(const char* name, const char* value, unsigned from, ReportRequest* req) {
    char item[kFieldSize];
    for (const SwitchRow& row : kSwitchRows) {
        if ((row.sources & from) == 0) continue;
        size_t len = strlen(row.name);
        // The prefix test accepts all three names of a table and leaves the suffix to the tests
        // below. A name shorter than the row fails here, so name + len cannot lie past its NUL.
        if (strncasecmp(name, row.name, len) != 0) continue;
        ReportSwitch* s = &(req->*row.field);
        const char* rest = name + len;
        if (rest[0] == '\0') {
            s->enabled = LeadingInt(value);
            // "badurls=1,10%,5" enables the table with top 10, taken as a percentage, and greater
            // 5. An empty value keeps top and greater as they were; "1" alone sets top from an
            // empty item and keeps greater; "1,10" sets greater from an empty item.
            if (value[0] != '\0') {
                ReturnValue(item, value, 2);
                s->top = LeadingInt(item);
                if (ItemCount(value) >= 2 && EndsWithPercent(item)) s->topIsPercent = 1;
            }
            if (ItemCount(value) >= 2) {
                ReturnValue(item, value, 3);
                s->greater = LeadingInt(item);
            }
            return true;
        }
        // The suffix forms leave enabled alone: "badurls_top=10" sets the number but does not turn
        // the table on.
        if (EqualNoCase(rest, "_top")) {
            s->top = LeadingInt(value);
            if (EndsWithPercent(value)) s->topIsPercent = 1;
            return true;
        }
        if (EqualNoCase(rest, "_greater")) {
            s->greater = LeadingInt(value);
            return true;
        }
    }
    return false;
}

void SetOutputFormat(const char* value, int32_t level, ReportRequest* req) {
    if (level < req->outputLevel) return;
    if (EqualNoCase(value, "html"))
        req->output = OutputFormat::kHtml;
    else if (EqualNoCase(value, "json"))
        req->output = OutputFormat::kJson;
    else if (EqualNoCase(value, "csv"))
        req->output = OutputFormat::kCsv;
    else
        return;
    req->outputLevel = level;
}

// An account line's host is the account's site: it beats the form, read
// before it or after. An empty item leaves the choice to the form.
static void SetVhost(const char* value, ParamSource source, ReportRequest* req) {
    if (source == kAccountLine) {
        if (value[0] == '\0') return;
        CopyText(req->vhost, value);
        req->vhostFixed = 1;
    } else if (!req->vhostFixed) {
        CopyText(req->vhost, value);
    }
}

static void SetOwnedText(char** field, SourceLevel* held, const char* text, SourceLevel level) {
    // An equal level is accepted, so of two texts with the same level the later one stands. A
    // level 3 text that follows a level 4 one is refused: a global line further down the file does
    // not replace the account's text.
    if (level < *held) return;
    // The old text is released before the new one is copied, so text must not point into *field. A
    // null text clears the field and still takes over the level.
    free(*field);
    *field = (text != nullptr) ? strdup(text) : nullptr;
    *held = level;
}

// Counts the commas plus one, empty items included: "a" gives 1, "a,b" gives 2 and "," gives 2 as
// well. Only an empty text gives 0; value must not be null.
static int ItemCount(const char* value) {
    if (value[0] == '\0') return 0;
    int count = 1;
    for (const char* p = value; *p != '\0'; p++) {
        if (*p == ',') count++;
    }
    return count;
}

// The sign must be the very last character: "10%" passes, but a space after it makes the test
// fail.
static bool EndsWithPercent(const char* text) {
    size_t len = strlen(text);
    return len > 0 && text[len - 1] == '%';
}

}  // namespace tw
