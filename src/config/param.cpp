// The parameter table: one text name=value becomes a change of the report
// request or of a log-source setting.
#include "config/param.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "config/filename.h"
#include "logsource/log_source.h"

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
constexpr unsigned kFromAny = kFromForm | kFromIni;
// Raw markup and file names are an administrator's to give. Any site can
// make a visitor's browser post a form to an open account, so a CGI form
// never sets them; the shell and both kinds of configuration line do.
constexpr unsigned kFromTrusted = kFromShell | kFromIni;

enum ParamId {
    kParamConfig,
    kParamAccountPassword,
    kParamAccessLog,
    kParamLogs,
    kParamAuthRealm,
    kParamAuthUser,
    kParamShowQuery,
    kParamSummary,
    kParamUsername,
    kParamPassword,
    kParamFind,
    kParamFindCaseSensitive,
    kParamFindPattern,
    kParamTitle,
    kParamUrl,
    kParamStartMonth,
    kParamStartDay,
    kParamStartYear,
    kParamEndMonth,
    kParamEndDay,
    kParamEndYear,
    kParamDate,
    kParamFilterDomains,
    kParamFilterFileTypes,
    kParamSearchCaseSensitive,
    kParamBadUrlReferrers,
    kParamFilterReferrers,
    kParamSubdirs,
    kParamDailyTotals,
    kParamHitsPerDayOfWeek,
    kParamHitsPerHour,
    kParamFixGmt,
    kParamDateFormat,
    kParamLogFormat,
    kParamExtraFooter,
    kParamExtraHeader,
    kParamPriority,
    kParamDebug,
    kParamDnsLookupEnabled,
    kParamSmartMemoryDisabled,
    kParamFlushToServer,
    kParamThreads,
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
    {"config", kParamConfig, kFromForm},
    {"password", kParamAccountPassword, kFromIni},
    {"AccessLog", kParamAccessLog, kFromIni},
    {"logs", kParamLogs, kFromIni},
    {"authrealm", kParamAuthRealm, kFromAny},
    {"authuser", kParamAuthUser, kFromAny},
    {"showquery", kParamShowQuery, kFromAny},
    {"summary", kParamSummary, kFromTrusted},
    {"username", kParamUsername, kFromForm},
    {"password", kParamPassword, kFromForm},
    {"find", kParamFind, kFromAny},
    {"find_casesensitive", kParamFindCaseSensitive, kFromAny},
    {"find_pattern", kParamFindPattern, kFromAny},
    {"title", kParamTitle, kFromAny},
    {"url", kParamUrl, kFromAny},
    {"sm", kParamStartMonth, kFromAny},
    {"sd", kParamStartDay, kFromAny},
    {"sy", kParamStartYear, kFromAny},
    {"em", kParamEndMonth, kFromAny},
    {"ed", kParamEndDay, kFromAny},
    {"ey", kParamEndYear, kFromAny},
    {"date", kParamDate, kFromAny},
    {"filter_domains", kParamFilterDomains, kFromAny},
    {"filter_filetypes", kParamFilterFileTypes, kFromAny},
    {"search_casesensitive", kParamSearchCaseSensitive, kFromAny},
    {"badurl_referrers", kParamBadUrlReferrers, kFromAny},
    {"filter_referrers", kParamFilterReferrers, kFromAny},
    {"subdirs", kParamSubdirs, kFromAny},
    {"dailytotals", kParamDailyTotals, kFromAny},
    {"hitsperdayofweek", kParamHitsPerDayOfWeek, kFromAny},
    {"hitsperhour", kParamHitsPerHour, kFromAny},
    {"fixgmt", kParamFixGmt, kFromAny},
    {"dateformat", kParamDateFormat, kFromAny},
    {"logformat", kParamLogFormat, kFromAny},
    {"extrafooter", kParamExtraFooter, kFromTrusted},
    {"extraheader", kParamExtraHeader, kFromTrusted},
    {"priority", kParamPriority, kFromAny},
    {"debug", kParamDebug, kFromAny},
    {"dnslookupenabled", kParamDnsLookupEnabled, kFromAny},
    {"smartmemorydisabled", kParamSmartMemoryDisabled, kFromForm},
    {"flushtoserver", kParamFlushToServer, kFromAny},
    // A visitor's form must not choose how much of the server one report
    // takes.
    {"threads", kParamThreads, kFromShell},
};

// A top-N table, the three parameter names that drive it (T, T_top and
// T_greater) and the sources they are taken from.
struct SwitchRow {
    const char* name;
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
};

static SourceLevel mExtraHeaderSource = kLevelDefaultLow;
static SourceLevel mExtraFooterSource = kLevelDefaultLow;

static const ParamRow* FindRow(const char* name, unsigned from);
static void ApplyRow(ParamId id, const char* value, ParamSource source, ReportRequest* req);
static bool ApplySwitch(const char* name, const char* value, unsigned from, ReportRequest* req);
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
    for (; *p != '\0'; p++) {
        if (*p != '=' && valueLen < sizeof value - 1) value[valueLen++] = *p;
    }
    name[nameLen] = '\0';
    value[valueLen] = '\0';

    const unsigned from = 1u << source;
    // No row name is also one of a switch's three names, so the order of
    // the two lookups decides nothing.
    const ParamRow* row = FindRow(name, from);
    if (row != nullptr) {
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

static const ParamRow* FindRow(const char* name, unsigned from) {
    for (const ParamRow& row : kParamRows) {
        if ((row.sources & from) != 0 && EqualNoCase(name, row.name)) return &row;
    }
    return nullptr;
}

static void ApplyRow(ParamId id, const char* value, ParamSource source, ReportRequest* req) {
    const bool fromForm = source == kShell || source == kCgiForm;
    const SourceLevel level = SourceLevelOf(source);
    switch (id) {
        case kParamConfig:
            // Only a file of the working directory may be chosen from
            // outside; anything else keeps the default.
            if (IsPlainFileName(value)) CopyText(req->configFile, value);
            break;
        case kParamAccountPassword:
            CopyText(req->accountPassword, value);
            break;
        case kParamAccessLog:
            CopyText(req->accessLog, value);
            break;
        case kParamLogs:
            CopyText(req->logs, value);
            break;
        case kParamAuthRealm:
            if (!fromForm || req->authRealm[0] == '\0') CopyText(req->authRealm, value);
            break;
        case kParamAuthUser:
            if (!fromForm || req->authUser[0] == '\0') CopyText(req->authUser, value);
            break;
        case kParamShowQuery:
            req->showQuery = LeadingInt(value);
            break;
        case kParamSummary:
            CopyText(req->summary, value);
            break;
        case kParamUsername:
            CopyText(req->username, value);
            break;
        case kParamPassword:
            CopyText(req->password, value);
            break;
        case kParamFind:
            if (fromForm) {
                CopyText(req->formFind, value);
            } else {
                CopyText(req->accountFind, value);
            }
            break;
        case kParamFindCaseSensitive:
            req->findCaseSensitive = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            break;
        case kParamFindPattern:
            req->findPattern = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            break;
        case kParamTitle:
            CopyText(req->title, value);
            break;
        case kParamUrl: {
            CopyText(req->homeUrl, value);
            size_t len = strlen(req->homeUrl);
            if (len > 0 && req->homeUrl[len - 1] == '/') req->homeUrl[len - 1] = '\0';
            break;
        }
        case kParamStartMonth:
            CopyText(req->startMonth, value);
            break;
        case kParamStartDay:
            CopyText(req->startDay, value);
            break;
        case kParamStartYear:
            req->startYear = StrToYear4(value, req->startYear);
            break;
        case kParamEndMonth:
            CopyText(req->endMonth, value);
            break;
        case kParamEndDay:
            CopyText(req->endDay, value);
            break;
        case kParamEndYear:
            req->endYear = StrToYear4(value, req->endYear);
            break;
        case kParamDate:
            ReturnValue(req->dateStart, value, 1);
            ReturnValue(req->dateEnd, value, 2);
            break;
        case kParamFilterDomains:
            CopyText(req->filterDomains, value);
            break;
        case kParamFilterFileTypes:
            CopyText(req->filterFileTypes, value);
            break;
        case kParamSearchCaseSensitive:
            req->searchCaseSensitive = LeadingInt(value);
            break;
        case kParamBadUrlReferrers:
            req->badUrlReferrers = LeadingInt(value);
            break;
        case kParamFilterReferrers:
            req->filterReferrers = LeadingInt(value);
            break;
        case kParamSubdirs:
            req->subdirs = LeadingInt(value);
            break;
        case kParamDailyTotals:
            req->dailyTotals = LeadingInt(value);
            break;
        case kParamHitsPerDayOfWeek:
            req->hitsPerDayOfWeek = LeadingInt(value);
            break;
        case kParamHitsPerHour:
            req->hitsPerHour = LeadingInt(value);
            break;
        case kParamFixGmt:
            LogSourceSetFixGmt(value, level);
            break;
        case kParamDateFormat:
            LogSourceSetDateFormat(value, level);
            break;
        case kParamLogFormat:
            LogSourceSetLogFormat(value, level);
            break;
        case kParamExtraFooter:
            SetExtraFooter(value, level, req);
            break;
        case kParamExtraHeader:
            SetExtraHeader(value, level, req);
            break;
        case kParamPriority:
            req->priority = LeadingInt(value);
            break;
        case kParamDebug:
            req->debug = LeadingInt(value);
            if (level >= 0 && level < 31) req->debugSources |= (1 << level);
            break;
        case kParamDnsLookupEnabled:
            req->dnsLookupEnabled = LeadingInt(value);
            break;
        case kParamSmartMemoryDisabled:
            req->smartMemoryDisabled = LeadingInt(value);
            if (req->smartMemoryDisabled != 0) req->smartMemoryEnabled = 0;
            break;
        case kParamFlushToServer:
            req->flushToServer = LeadingInt(value);
            break;
        case kParamThreads:
            req->threads = LeadingInt(value);
            req->threadsFromShell = 1;
            break;
    }
}

// The three forms T=E[,N[,G]], T_top=N[%] and T_greater=G of every table.
static bool ApplySwitch(const char* name, const char* value, unsigned from, ReportRequest* req) {
    char item[kFieldSize];
    for (const SwitchRow& row : kSwitchRows) {
        if ((row.sources & from) == 0) continue;
        size_t len = strlen(row.name);
        if (strncasecmp(name, row.name, len) != 0) continue;
        ReportSwitch* s = &(req->*row.field);
        const char* rest = name + len;
        if (rest[0] == '\0') {
            s->enabled = LeadingInt(value);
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

static void SetOwnedText(char** field, SourceLevel* held, const char* text, SourceLevel level) {
    if (level < *held) return;
    free(*field);
    *field = (text != nullptr) ? strdup(text) : nullptr;
    *held = level;
}

static int ItemCount(const char* value) {
    if (value[0] == '\0') return 0;
    int count = 1;
    for (const char* p = value; *p != '\0'; p++) {
        if (*p == ',') count++;
    }
    return count;
}

static bool EndsWithPercent(const char* text) {
    size_t len = strlen(text);
    return len > 0 && text[len - 1] == '%';
}

}  // namespace tw
