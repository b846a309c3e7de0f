// The parameter table: one text name=value becomes a change of the report
// request or of a log-source setting.
#include "config/param.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "config/filename.h"
#include "didudaze/didudaze.h"

namespace tw {

// Which source words a row accepts.
enum ParamSource { kAnySource, kFormOnly, kIniOnly };

// A top-N table and the three parameter names that drive it.
struct SwitchRow {
    const char* name;
    ReportSwitch ReportRequest::*field;
};

static const SwitchRow kSwitchRows[] = {
    {"badurls", &ReportRequest::badUrls},           {"browsers", &ReportRequest::browsers},
    {"requests", &ReportRequest::requests},         {"search", &ReportRequest::search},
    {"badreferrers", &ReportRequest::badReferrers}, {"domaintypes", &ReportRequest::domainTypes},
    {"domains", &ReportRequest::domains},           {"referrers", &ReportRequest::referrers},
};

static SourceLevel mExtraHeaderSource = kLevelDefaultLow;
static SourceLevel mExtraFooterSource = kLevelDefaultLow;

static bool RowMatches(const char* name, const char* rowName, ParamSource rowSource, bool fromForm,
                       bool fromIni);
static bool ApplySwitch(const char* name, const char* value, ReportRequest* req);
static void SetOwnedText(char** field, SourceLevel* held, const char* text, SourceLevel level);
static int ItemCount(const char* value);
static bool EndsWithPercent(const char* text);

void Param_Reset() {
    mExtraHeaderSource = kLevelDefaultLow;
    mExtraFooterSource = kLevelDefaultLow;
}

void CompareParam(const char* text, ReportRequest* req, CgiEnvironment* env, const char* source,
                  SourceLevel level) {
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

    const bool fromForm = EqualNoCase(source, "form");
    const bool fromIni = EqualNoCase(source, "ini");
    auto is = [&](const char* rowName, ParamSource rowSource) {
        return RowMatches(name, rowName, rowSource, fromForm, fromIni);
    };

    if (is("config", kFormOnly)) {
        // Only a file of the working directory may be chosen from outside;
        // anything else keeps the default.
        if (IsPlainFileName(value)) CopyText(req->configFile, value);
    } else if (is("password", kIniOnly)) {
        CopyText(req->accountPassword, value);
    } else if (is("AccessLog", kIniOnly)) {
        CopyText(req->accessLog, value);
    } else if (is("logs", kIniOnly)) {
        CopyText(req->logs, value);
    } else if (is("authrealm", kAnySource)) {
        if (!fromForm || req->authRealm[0] == '\0') CopyText(req->authRealm, value);
    } else if (is("authuser", kAnySource)) {
        if (!fromForm || req->authUser[0] == '\0') CopyText(req->authUser, value);
    } else if (is("showquery", kAnySource)) {
        req->showQuery = LeadingInt(value);
    } else if (is("summary", kAnySource)) {
        CopyText(req->summary, value);
    } else if (is("username", kFormOnly)) {
        CopyText(req->username, value);
    } else if (is("password", kFormOnly)) {
        CopyText(req->password, value);
    } else if (is("find", kAnySource)) {
        if (fromForm) {
            CopyText(req->formFind, value);
        } else {
            CopyText(req->accountFind, value);
        }
    } else if (is("find_casesensitive", kAnySource)) {
        req->findCaseSensitive = static_cast<uint8_t>(LeadingInt(value) & 0xff);
    } else if (is("find_pattern", kAnySource)) {
        req->findPattern = static_cast<uint8_t>(LeadingInt(value) & 0xff);
    } else if (is("title", kAnySource)) {
        CopyText(req->title, value);
    } else if (is("url", kAnySource)) {
        CopyText(req->homeUrl, value);
        size_t len = strlen(req->homeUrl);
        if (len > 0 && req->homeUrl[len - 1] == '/') req->homeUrl[len - 1] = '\0';
    } else if (is("sm", kAnySource)) {
        CopyText(req->startMonth, value);
    } else if (is("sd", kAnySource)) {
        CopyText(req->startDay, value);
    } else if (is("sy", kAnySource)) {
        req->startYear = StrToYear4(value, req->startYear);
    } else if (is("em", kAnySource)) {
        CopyText(req->endMonth, value);
    } else if (is("ed", kAnySource)) {
        CopyText(req->endDay, value);
    } else if (is("ey", kAnySource)) {
        req->endYear = StrToYear4(value, req->endYear);
    } else if (is("date", kAnySource)) {
        ReturnValue(req->dateStart, value, 1);
        ReturnValue(req->dateEnd, value, 2);
    } else if (is("filter_domains", kAnySource)) {
        CopyText(req->filterDomains, value);
    } else if (is("filter_filetypes", kAnySource)) {
        CopyText(req->filterFileTypes, value);
    } else if (ApplySwitch(name, value, req)) {
        // A top-N table's switch; none of the names below begins like one.
    } else if (is("search_casesensitive", kAnySource)) {
        req->searchCaseSensitive = LeadingInt(value);
    } else if (is("badurl_referrers", kAnySource)) {
        req->badUrlReferrers = LeadingInt(value);
    } else if (is("filter_referrers", kAnySource)) {
        req->filterReferrers = LeadingInt(value);
    } else if (is("subdirs", kAnySource)) {
        req->subdirs = LeadingInt(value);
    } else if (is("dailytotals", kAnySource)) {
        req->dailyTotals = LeadingInt(value);
    } else if (is("hitsperdayofweek", kAnySource)) {
        req->hitsPerDayOfWeek = LeadingInt(value);
    } else if (is("hitsperhour", kAnySource)) {
        req->hitsPerHour = LeadingInt(value);
    } else if (is("fixgmt", kAnySource)) {
        DidudAze_SetFixGmt(value, level);
    } else if (is("dateformat", kAnySource)) {
        DidudAze_SetDateFormat(value, level);
    } else if (is("logformat", kAnySource)) {
        DidudAze_SetLogFormat(value, level);
    } else if (is("extrafooter", kAnySource)) {
        log_SetExtraFooter(value, level, req);
    } else if (is("extraheader", kAnySource)) {
        log_SetExtraHeader(value, level, req);
    } else if (is("priority", kAnySource)) {
        req->priority = LeadingInt(value);
    } else if (is("debug", kAnySource)) {
        req->debug = LeadingInt(value);
        if (level >= 0 && level < 31) req->debugSources |= (1 << level);
    } else if (is("dnslookupenabled", kAnySource)) {
        req->dnsLookupEnabled = LeadingInt(value);
    } else if (is("smartmemorydisabled", kFormOnly)) {
        req->smartMemoryDisabled = LeadingInt(value);
        if (req->smartMemoryDisabled != 0) req->smartMemoryEnabled = 0;
    } else if (is("flushtoserver", kAnySource)) {
        req->flushToServer = LeadingInt(value);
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

void log_SetExtraHeader(const char* text, SourceLevel level, ReportRequest* req) {
    SetOwnedText(&req->extraHeader, &mExtraHeaderSource, text, level);
}

void log_SetExtraFooter(const char* text, SourceLevel level, ReportRequest* req) {
    SetOwnedText(&req->extraFooter, &mExtraFooterSource, text, level);
}

static bool RowMatches(const char* name, const char* rowName, ParamSource rowSource, bool fromForm,
                       bool fromIni) {
    if (rowSource == kFormOnly && !fromForm) return false;
    if (rowSource == kIniOnly && !fromIni) return false;
    return EqualNoCase(name, rowName) != 0;
}

// The three forms T=E[,N[,G]], T_top=N[%] and T_greater=G of every table.
static bool ApplySwitch(const char* name, const char* value, ReportRequest* req) {
    char item[kFieldSize];
    for (const SwitchRow& row : kSwitchRows) {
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
