// Reading the configuration file: global keys, and the account line of the
// user who asks for the report.
#include "config/config_file.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/line_reader.h"
#include "common/text.h"
#include "config/param.h"
#include "logsource/settings.h"
#include "pages/error_log.h"
#include "pages/error_page.h"
#include "search/search.h"

namespace tw {

static constexpr char kDefaultConfigFile[] = "tallywhirl.conf";
static constexpr char kPlaceholder[] = "%user%";

static int ApplyGlobalKey(const char* key, const char* value, ReportRequest* req);

int ParseConfigFile(ReportRequest* req, CgiEnvironment* env) {
    char prefix[kNameSize + 8];
    FormatText(prefix, "user=%s;", req->username);
    const size_t prefixLen = strlen(prefix);

    FILE* file = fopen(req->configFile, "rb");
    // A file named from a shell is the one wanted: reading another instead
    // would report on some other configuration's accounts.
    if (file == nullptr && !req->configNamed) file = fopen(kDefaultConfigFile, "rb");
    if (file == nullptr) {
        // The about and credits pages need no configuration.
        if (req->specialPage == SpecialPage::kAbout || req->specialPage == SpecialPage::kCredits)
            return 0;
        ServerError(9, env, req);
    }
    struct stat st;
    req->configOwnedByRunner = fstat(fileno(file), &st) == 0 && st.st_uid == geteuid() &&
                               (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;

    // Lines end at CR, LF or both and are cut at 1535 characters, the rest
    // dropped. A line that begins with a NUL ends the reading.
    FileLineReader reader;
    char line[kLineSize];
    FileLineReaderStart(&reader, file);
    int found = 0;
    int smartParsing = 0;
    for (ReadFileLine(&reader, &kTextLineRules, line); line[0] != '\0';
         ReadFileLine(&reader, &kTextLineRules, line)) {
        if (line[0] == '#' || line[0] == ';') continue;
        const char* equals = strchr(line, '=');
        if (equals == nullptr) continue;
        char key[kLineSize];
        CopyTextLen(key, sizeof key, line, static_cast<size_t>(equals - line));
        const char* value = equals + 1;
        if (EqualNoCase(key, "user")) {
            if (strncasecmp(line, prefix, prefixLen) == 0) {
                found = 1;
                ParseUserData(line, req, env);
            }
        } else if (EqualNoCase(key, "SmartParsing")) {
            smartParsing = LeadingInt(value);
        } else {
            ApplyGlobalKey(key, value, req);
        }
        if (smartParsing != 0 && found) break;
    }
    fclose(file);
    if (found && req->accountPasswordTooLong) {
        // The account cannot be logged in to with a password; say why where
        // the administrator looks, since the visitor sees only error 2.
        char message[kLogMessageSize];
        FormatText(message, "%s: the password of account %s is longer than 255 characters: refused",
                   req->configFile, req->username);
        LogError(req, message);
    }

    if (req->tallywhirlPath[0] == '\0') {
        CopyText(req->tallywhirlPath, kDefaultImagePath);
    } else {
        TrimTrailingBackslash(req->tallywhirlPath);
    }
    return found;
}

void ParseUserData(const char* line, ReportRequest* req, CgiEnvironment* env) {
    // The account is found ignoring case, so the name typed may be spelled
    // otherwise than the account: %user% takes the account's own spelling,
    // never the visitor's (logs/JOE/ would be another site's directory on a
    // case-sensitive file system).
    char account[kNameSize] = "";
    const char* equals = strchr(line, '=');
    if (equals != nullptr) {
        CopyTextLen(account, sizeof account, equals + 1, strcspn(equals + 1, ";\r\n"));
    }
    const char* p = line;
    for (;;) {
        // Room for a password item of over 255 characters, so that one too
        // long is seen as such; every other item is cut at 243.
        char item[kFieldSize + kPasswordSize];
        size_t len = 0;
        while (*p != '\0' && *p != ';' && *p != '\r' && *p != '\n') {
            if (len < sizeof item - 1) item[len] = *p;
            len++;
            p++;
        }
        item[len < sizeof item ? len : sizeof item - 1] = '\0';
        if (strncasecmp(item, "password=", 9) != 0) item[kFieldSize - 1] = '\0';
        InsertUserName(account, item, sizeof item);
        CompareParam(item, req, env, kAccountLine);
        if (*p != ';') break;
        p++;
    }
}

void InsertUserName(const char* account, char* item, size_t size) {
    if (strstr(item, kPlaceholder) == nullptr) return;
    char result[kFieldSize];
    TextBuf out{result, sizeof result, 0, 0};
    result[0] = '\0';
    const char* p = item;
    for (const char* hit = strstr(p, kPlaceholder); hit != nullptr; hit = strstr(p, kPlaceholder)) {
        char before[kFieldSize];
        CopyTextLen(before, sizeof before, p, static_cast<size_t>(hit - p));
        TextBufAppend(&out, before);
        TextBufAppend(&out, account);
        p = hit + sizeof kPlaceholder - 1;
    }
    TextBufAppend(&out, p);
    CopyTextN(item, size, result);
}

void TrimTrailingBackslash(char* text) {
    size_t len = strlen(text);
    if (len > 0 && (text[len - 1] == '\\' || text[len - 1] == '/')) text[len - 1] = '\0';
}

// Returns 1 when key is one of the global keys, 0 when it is ignored.
static int ApplyGlobalKey(const char* key, const char* value, ReportRequest* req) {
    if (EqualNoCase(key, "Networks")) {
        CopyText(req->networks, value);
    } else if (EqualNoCase(key, "SummaryDir")) {
        CopyText(req->summaryDir, value);
    } else if (EqualNoCase(key, "FollowLogLinks")) {
        req->followLogLinks = LeadingInt(value);
    } else if (EqualNoCase(key, "ErrorLog")) {
        CopyText(req->errorLog, value);
    } else if (EqualNoCase(key, "TallywhirlPath")) {
        CopyText(req->tallywhirlPath, value);
    } else if (EqualNoCase(key, "RemoteDebugEnabled")) {
        req->remoteDebugEnabled = LeadingInt(value);
    } else if (EqualNoCase(key, "Debug")) {
        req->debug = LeadingInt(value);
        req->debugSources |= 1 << kLevelConfig;
    } else if (EqualNoCase(key, "Priority")) {
        req->priority = LeadingInt(value);
    } else if (EqualNoCase(key, "FixGmt")) {
        SetFixGmt(&req->logSource, value, kLevelConfig);
    } else if (EqualNoCase(key, "DateFormat")) {
        SetDateOrder(&req->logSource, value, kLevelConfig);
    } else if (EqualNoCase(key, "LogFormat")) {
        SetSiteLogFormat(&req->logSource, value, kLevelConfig);
    } else if (EqualNoCase(key, "ExtraHeader")) {
        SetExtraHeader(value, kLevelConfig, req);
    } else if (EqualNoCase(key, "ExtraFooter")) {
        SetExtraFooter(value, kLevelConfig, req);
    } else if (EqualNoCase(key, "UserPasswords")) {
        CopyText(req->userPasswords, value);
    } else if (EqualNoCase(key, "InternalIp")) {
        CopyText(req->internalIp, value);
    } else if (EqualNoCase(key, "DNSLookupEnabled")) {
        // A non-zero setting from the form wins over the file.
        if (req->dnsLookupEnabled == 0) req->dnsLookupEnabled = LeadingInt(value);
    } else if (EqualNoCase(key, "SmartMemoryEnabled")) {
        if (req->smartMemoryDisabled == 0) req->smartMemoryEnabled = LeadingInt(value);
    } else if (EqualNoCase(key, "SmartMemoryKeepEntries")) {
        req->smartMemoryKeepEntries = LeadingInt(value);
    } else if (EqualNoCase(key, "SmartMemoryReclaimSize")) {
        req->smartMemoryReclaimSize = LeadingInt(value);
    } else if (EqualNoCase(key, "SmartMemoryMaxMemoryToAllocate")) {
        req->smartMemoryMaxMemoryToAllocate = LeadingInt(value);
    } else if (EqualNoCase(key, "Threads")) {
        // The shell's threads word is for one run and beats the file.
        if (!req->threadsFromShell) req->threads = LeadingInt(value);
    } else if (EqualNoCase(key, "Style")) {
        // The installation's default look; a form's or a shell's choice wins.
        if (req->style == PageStyle::kDefault) ApplyPageStyle(value, req);
    } else if (EqualNoCase(key, "Output")) {
        SetOutputFormat(value, kOutputFromGlobal, req);
    } else if (EqualNoCase(key, "FlushToServer")) {
        req->flushToServer = LeadingInt(value);
    } else if (EqualNoCase(key, "search_casesensitive")) {
        req->searchCaseSensitive = LeadingInt(value);
    } else if (EqualNoCase(key, "search")) {
        ParseSearchEngineDefinition(value);
    } else if (EqualNoCase(key, "Robots")) {
        CopyText(req->robotsFile, value);
    } else if (EqualNoCase(key, "AgentRules")) {
        CopyText(req->agentRulesFile, value);
    } else if (EqualNoCase(key, "CountryDatabase")) {
        CopyText(req->countryDatabase, value);
    } else if (EqualNoCase(key, "robots_excluded")) {
        // A default: the form's or the account line's choice stands.
        if (!req->robotsFilterSet) req->robotsExcluded = LeadingInt(value);
    } else if (EqualNoCase(key, "robots_only")) {
        if (!req->robotsFilterSet) req->robotsOnly = LeadingInt(value);
    } else {
        return 0;
    }
    return 1;
}

}  // namespace tw
