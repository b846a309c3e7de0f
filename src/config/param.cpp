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

enum class ParamId {
    Config,
    AccountPassword,
    AccessLog,
    Logs,
    AuthRealm,
    AuthUser,
    ShowQuery,
    Summary,
    Username,
    Password,
    Find,
    FindCaseSensitive,
    FindPattern,
    Title,
    Url,
    StartMonth,
    StartDay,
    StartYear,
    EndMonth,
    EndDay,
    EndYear,
    Date,
    FilterDomains,
    FilterFileTypes,
    SearchCaseSensitive,
    BadUrlReferrers,
    FilterReferrers,
    Subdirs,
    DailyTotals,
    HitsPerDayOfWeek,
    HitsPerHour,
    FixGmt,
    DateFormat,
    LogFormat,
    ExtraFooter,
    ExtraHeader,
    Priority,
    Debug,
    DnsLookupEnabled,
    SmartMemoryDisabled,
    FlushToServer,
    Threads,
    Style,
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
    {"config", ParamId::Config, kFromForm},
    {"password", ParamId::AccountPassword, kFromIni},
    {"AccessLog", ParamId::AccessLog, kFromIni},
    {"logs", ParamId::Logs, kFromIni},
    {"authrealm", ParamId::AuthRealm, kFromAny},
    {"authuser", ParamId::AuthUser, kFromAny},
    {"showquery", ParamId::ShowQuery, kFromAny},
    {"summary", ParamId::Summary, kFromTrusted},
    {"username", ParamId::Username, kFromForm},
    {"password", ParamId::Password, kFromForm},
    {"find", ParamId::Find, kFromAny},
    {"find_casesensitive", ParamId::FindCaseSensitive, kFromAny},
    {"find_pattern", ParamId::FindPattern, kFromAny},
    {"title", ParamId::Title, kFromAny},
    {"url", ParamId::Url, kFromAny},
    {"sm", ParamId::StartMonth, kFromAny},
    {"sd", ParamId::StartDay, kFromAny},
    {"sy", ParamId::StartYear, kFromAny},
    {"em", ParamId::EndMonth, kFromAny},
    {"ed", ParamId::EndDay, kFromAny},
    {"ey", ParamId::EndYear, kFromAny},
    {"date", ParamId::Date, kFromAny},
    {"filter_domains", ParamId::FilterDomains, kFromAny},
    {"filter_filetypes", ParamId::FilterFileTypes, kFromAny},
    {"search_casesensitive", ParamId::SearchCaseSensitive, kFromAny},
    {"badurl_referrers", ParamId::BadUrlReferrers, kFromAny},
    {"filter_referrers", ParamId::FilterReferrers, kFromAny},
    {"subdirs", ParamId::Subdirs, kFromAny},
    {"dailytotals", ParamId::DailyTotals, kFromAny},
    {"hitsperdayofweek", ParamId::HitsPerDayOfWeek, kFromAny},
    {"hitsperhour", ParamId::HitsPerHour, kFromAny},
    {"fixgmt", ParamId::FixGmt, kFromAny},
    {"dateformat", ParamId::DateFormat, kFromAny},
    {"logformat", ParamId::LogFormat, kFromAny},
    {"extrafooter", ParamId::ExtraFooter, kFromTrusted},
    {"extraheader", ParamId::ExtraHeader, kFromTrusted},
    {"priority", ParamId::Priority, kFromAny},
    {"debug", ParamId::Debug, kFromAny},
    {"dnslookupenabled", ParamId::DnsLookupEnabled, kFromAny},
    {"smartmemorydisabled", ParamId::SmartMemoryDisabled, kFromForm},
    {"flushtoserver", ParamId::FlushToServer, kFromAny},
    // A visitor's form must not choose how much of the server one report
    // takes.
    {"threads", ParamId::Threads, kFromShell},
    {"style", ParamId::Style, kFromAny},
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

// The levels of the values the extra header and footer hold, process-wide
// beside the owned texts of the one request a run serves: the request
// record has no room for them. ParamReset restores them.
static SourceLevel mExtraHeaderSource = kLevelDefaultLow;
static SourceLevel mExtraFooterSource = kLevelDefaultLow;

void ApplyPageStyle(const char* value, ReportRequest* req) {
    if (EqualNoCase(value, "classic"))
        req->style = PageStyle::Classic;
    else if (EqualNoCase(value, "modern"))
        req->style = PageStyle::Modern;
}

static const ParamRow* FindRow(const char* name, unsigned from);
static void ApplyRow(ParamId id, const char* value, ParamSource source, ReportRequest* req);
static bool ApplyTextRow(ParamId id, const char* value, ReportRequest* req);
static bool ApplyNumberRow(ParamId id, const char* value, ReportRequest* req);
static void ApplyRuledRow(ParamId id, const char* value, ParamSource source, ReportRequest* req);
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
    if (ApplyTextRow(id, value, req)) return;
    if (ApplyNumberRow(id, value, req)) return;
    ApplyRuledRow(id, value, source, req);
}

// The rows that copy the value into a text of the request as it stands.
static bool ApplyTextRow(ParamId id, const char* value, ReportRequest* req) {
    switch (id) {
        case ParamId::AccountPassword:
            CopyText(req->accountPassword, value);
            return true;
        case ParamId::AccessLog:
            CopyText(req->accessLog, value);
            return true;
        case ParamId::Logs:
            CopyText(req->logs, value);
            return true;
        case ParamId::Summary:
            CopyText(req->summary, value);
            return true;
        case ParamId::Username:
            CopyText(req->username, value);
            return true;
        case ParamId::Password:
            CopyText(req->password, value);
            return true;
        case ParamId::Title:
            CopyText(req->title, value);
            return true;
        case ParamId::StartMonth:
            CopyText(req->startMonth, value);
            return true;
        case ParamId::StartDay:
            CopyText(req->startDay, value);
            return true;
        case ParamId::EndMonth:
            CopyText(req->endMonth, value);
            return true;
        case ParamId::EndDay:
            CopyText(req->endDay, value);
            return true;
        case ParamId::FilterDomains:
            CopyText(req->filterDomains, value);
            return true;
        case ParamId::FilterFileTypes:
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
        case ParamId::ShowQuery:
            req->showQuery = LeadingInt(value);
            return true;
        case ParamId::FindCaseSensitive:
            req->findCaseSensitive = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            return true;
        case ParamId::FindPattern:
            req->findPattern = static_cast<uint8_t>(LeadingInt(value) & 0xff);
            return true;
        case ParamId::SearchCaseSensitive:
            req->searchCaseSensitive = LeadingInt(value);
            return true;
        case ParamId::BadUrlReferrers:
            req->badUrlReferrers = LeadingInt(value);
            return true;
        case ParamId::FilterReferrers:
            req->filterReferrers = LeadingInt(value);
            return true;
        case ParamId::Subdirs:
            req->subdirs = LeadingInt(value);
            return true;
        case ParamId::DailyTotals:
            req->dailyTotals = LeadingInt(value);
            return true;
        case ParamId::HitsPerDayOfWeek:
            req->hitsPerDayOfWeek = LeadingInt(value);
            return true;
        case ParamId::HitsPerHour:
            req->hitsPerHour = LeadingInt(value);
            return true;
        case ParamId::Priority:
            req->priority = LeadingInt(value);
            return true;
        case ParamId::DnsLookupEnabled:
            req->dnsLookupEnabled = LeadingInt(value);
            return true;
        case ParamId::FlushToServer:
            req->flushToServer = LeadingInt(value);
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
        case ParamId::Config:
            // Only a file of the working directory may be chosen from
            // outside; anything else keeps the default.
            if (IsPlainFileName(value)) CopyText(req->configFile, value);
            break;
        case ParamId::AuthRealm:
            if (!fromForm || req->authRealm[0] == '\0') CopyText(req->authRealm, value);
            break;
        case ParamId::AuthUser:
            if (!fromForm || req->authUser[0] == '\0') CopyText(req->authUser, value);
            break;
        case ParamId::Find:
            if (fromForm) {
                CopyText(req->formFind, value);
            } else {
                CopyText(req->accountFind, value);
            }
            break;
        case ParamId::Url: {
            CopyText(req->homeUrl, value);
            size_t len = strlen(req->homeUrl);
            if (len > 0 && req->homeUrl[len - 1] == '/') req->homeUrl[len - 1] = '\0';
            break;
        }
        case ParamId::StartYear:
            req->startYear = StrToYear4(value, req->startYear);
            break;
        case ParamId::EndYear:
            req->endYear = StrToYear4(value, req->endYear);
            break;
        case ParamId::Date:
            ReturnValue(req->dateStart, value, 1);
            ReturnValue(req->dateEnd, value, 2);
            break;
        case ParamId::FixGmt:
            LogSourceSetFixGmt(value, level);
            break;
        case ParamId::DateFormat:
            LogSourceSetDateFormat(value, level);
            break;
        case ParamId::LogFormat:
            LogSourceSetLogFormat(value, level);
            break;
        case ParamId::ExtraFooter:
            SetExtraFooter(value, level, req);
            break;
        case ParamId::ExtraHeader:
            SetExtraHeader(value, level, req);
            break;
        case ParamId::Debug:
            req->debug = LeadingInt(value);
            if (level >= 0 && level < 31) req->debugSources |= (1 << level);
            break;
        case ParamId::SmartMemoryDisabled:
            req->smartMemoryDisabled = LeadingInt(value);
            if (req->smartMemoryDisabled != 0) req->smartMemoryEnabled = 0;
            break;
        case ParamId::Threads:
            req->threads = LeadingInt(value);
            req->threadsFromShell = 1;
            break;
        case ParamId::Style:
            ApplyPageStyle(value, req);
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
