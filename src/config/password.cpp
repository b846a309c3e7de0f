// Reading the configuration file: global keys, and the account line of the
// user who asks for the report.
#include "config/password.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "config/param.h"
#include "didudaze/didudaze.h"
#include "pages/error_page.h"
#include "search/search.h"

namespace tw {

static constexpr size_t kBigBufSize = 8192;
// Fills the request from the configuration file in one pass from top to bottom. ParseConfigFile
// gives a line of the wanted account to ParseUserData, which splits it, puts in the account name
// and hands each item to the parameter table; keys other than "user" and "SmartParsing" go to
// ApplyGlobalKey. The username must be in req beforehand, since it selects the account line.
// Settings passed on with a level are told apart by it, while a plain field is as a rule
// overwritten by the later line.
static constexpr char kDefaultConfigFile[] = "tallywhirl.conf";
static constexpr char kPlaceholder[] = "%user%";

// The reader of the file being read; it exists only during ParseConfigFile.
static FILE* mFile = nullptr;
static char mBigBuf[kBigBufSize];
static size_t mBigPos = 0;
static size_t mBigEnd = 0;
static char mLineBuf[kLineSize];
static size_t mLineLen = 0;

static const char* ReadLineFromBigBuf();
static void ReadRestOfLineFromBigBuf();
static int RefreshBigBuf();
static void ResetReader();
static int ApplyGlobalKey(const char* key, const char* value, ReportRequest* req);

int ParseConfigFile(ReportRequest* req, CgiEnvironment* env) {
    char prefix[kNameSize + 8];
    FormatText(prefix, "user=%s;", req->username);
    const size_t prefixLen = strlen(prefix);

    mFile = fopen(req->configFile, "rb");
    if (mFile == nullptr) mFile = fopen(kDefaultConfigFile, "rb");
    if (mFile == nullptr) {
        // The about and credits pages need no configuration.
        if (req->specialPage == 1 || req->specialPage == 2) return 0;
        ServerError(9, env, req);
    }

    int found = 0;
    int smartParsing = 0;
    for (const char* line = ReadLineFromBigBuf(); line[0] != '\0'; line = ReadLineFromBigBuf()) {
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
    fclose(mFile);
    ResetReader();

    if (req->tallywhirlPath[0] == '\0') {
        CopyText(req->tallywhirlPath, "/tallywhirl");
    } else {
        TrimTrailingBackslash(req->tallywhirlPath);
    }
    return found;
}

void ParseUserData(const char* line, ReportRequest* req, CgiEnvironment* env) {
    const char* p = line;
    for (;;) {
        char item[kFieldSize];
        size_t len = 0;
        while (*p != '\0' && *p != ';' && *p != '\r' && *p != '\n') {
            // The count goes on when item is full, so that p still reaches the next ";". An item
            // of 300 characters leaves len at 300, and the terminator then goes to index 243.
            if (len < sizeof item - 1) item[len] = *p;
            len++;
            p++;
        }
        item[len < sizeof item ? len : sizeof item - 1] = '\0';
        // The name is put in after the split, so a ";" inside it does not start a new item. The
        // leading "user=" item passes through here too and matches no parameter.
        InsertUserName(req, item, sizeof item);
        CompareParam(item, req, env, kAccountLine);
        if (*p != ';') break;
        p++;
    }
}

void InsertUserName(const ReportRequest* req, char* item, size_t size) {
    if (strstr(item, kPlaceholder) == nullptr) return;
    char result[kFieldSize];
    TextBuf out{result, sizeof result, 0, 0};
    result[0] = '\0';
    const char* p = item;
    for (const char* hit = strstr(p, kPlaceholder); hit != nullptr; hit = strstr(p, kPlaceholder)) {
        char before[kFieldSize];
        CopyTextLen(before, sizeof before, p, static_cast<size_t>(hit - p));
        TextBufAppend(&out, before);
        TextBufAppend(&out, req->username);
        // Going on behind the placeholder means the inserted name is not searched again, so the
        // loop ends even when the name itself holds "%user%". For the name ann, "logs=%user%.log"
        // becomes "logs=ann.log".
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
    } else if (EqualNoCase(key, "ErrorLog")) {
        CopyText(req->errorLog, value);
    } else if (EqualNoCase(key, "TallywhirlPath")) {
        CopyText(req->tallywhirlPath, value);
    } else if (EqualNoCase(key, "RemoteDebugEnabled")) {
        req->remoteDebugEnabled = LeadingInt(value);
    } else if (EqualNoCase(key, "Debug")) {
        req->debug = LeadingInt(value);
        // Adds 8, the bit of level 3, to the record that ApplyRow keeps for the other levels.
        req->debugSources |= 1 << kLevelConfig;
    } else if (EqualNoCase(key, "Priority")) {
        req->priority = LeadingInt(value);
    } else if (EqualNoCase(key, "FixGmt")) {
        DidudAze_SetFixGmt(value, kLevelConfig);
    } else if (EqualNoCase(key, "DateFormat")) {
        DidudAze_SetDateFormat(value, kLevelConfig);
    } else if (EqualNoCase(key, "LogFormat")) {
        DidudAze_SetLogFormat(value, kLevelConfig);
    } else if (EqualNoCase(key, "ExtraHeader")) {
        log_SetExtraHeader(value, kLevelConfig, req);
    } else if (EqualNoCase(key, "ExtraFooter")) {
        log_SetExtraFooter(value, kLevelConfig, req);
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
    } else if (EqualNoCase(key, "FlushToServer")) {
        req->flushToServer = LeadingInt(value);
    } else if (EqualNoCase(key, "search_casesensitive")) {
        req->searchCaseSensitive = LeadingInt(value);
    } else if (EqualNoCase(key, "search")) {
        // As a global key "search" goes to the search engine definitions; as an item of an account
        // line the same word sets the search table's switch.
        ParseSearchEngineDefinition(value);
    } else {
        return 0;
    }
    return 1;
}

// Returns the next non-empty line, cut to kLineSize - 1 characters, or ""
// at the end of the file. Line breaks are CR, LF or both.
static const char* ReadLineFromBigBuf() {
    mLineLen = 0;
    mLineBuf[0] = '\0';
    for (;;) {
        if (mBigPos >= mBigEnd && !RefreshBigBuf()) return mLineBuf;
        char c = mBigBuf[mBigPos];
        if (c != '\r' && c != '\n') break;
        mBigPos++;
    }
    for (;;) {
        if (mBigPos >= mBigEnd && !RefreshBigBuf()) break;
        char c = mBigBuf[mBigPos++];
        if (c == '\r' || c == '\n') break;
        mLineBuf[mLineLen++] = c;
        if (mLineLen == kLineSize - 1) {
            ReadRestOfLineFromBigBuf();
            break;
        }
    }
    mLineBuf[mLineLen] = '\0';
    return mLineBuf;
}

// Drops the rest of an over-long line, up to and including its break.
static void ReadRestOfLineFromBigBuf() {
    for (;;) {
        if (mBigPos >= mBigEnd && !RefreshBigBuf()) return;
        char c = mBigBuf[mBigPos++];
        if (c == '\r' || c == '\n') return;
    }
}

static int RefreshBigBuf() {
    mBigPos = 0;
    mBigEnd = (mFile != nullptr) ? fread(mBigBuf, 1, sizeof mBigBuf, mFile) : 0;
    return mBigEnd > 0 ? 1 : 0;
}

static void ResetReader() {
    mFile = nullptr;
    mBigPos = 0;
    mBigEnd = 0;
    mLineLen = 0;
    mLineBuf[0] = '\0';
}

}  // namespace tw
