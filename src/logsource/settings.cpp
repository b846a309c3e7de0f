// The log source's settings with their source levels, and the time window
// computed from them once before reading.
#include "logsource/settings.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "common/text.h"

namespace tw {

static char mSpecialLogFormatBuf[kFieldSize];
static SourceLevel mLogFormatSource = kLevelDefaultLow;
static DateOrder mDateFormat = DateOrder::kMdy;
static SourceLevel mDateFormatSource = kLevelDefault;
static int mFixGmt = 0;
static SourceLevel mFixGmtSource = kLevelDefault;
static int32_t mEpochStart = 0;
static int32_t mEpochEnd = INT32_MAX;
static int mDebugEnabled = 0;

void LogSourceResetSettings() {
    mSpecialLogFormatBuf[0] = '\0';
    mLogFormatSource = kLevelDefaultLow;
    mDateFormat = DateOrder::kMdy;
    mDateFormatSource = kLevelDefault;
    mFixGmt = 0;
    mFixGmtSource = kLevelDefault;
    mEpochStart = 0;
    mEpochEnd = INT32_MAX;
    mDebugEnabled = 0;
}

void LogSourceSetLogFormat(const char* text, SourceLevel level) {
    if (text == nullptr || level < mLogFormatSource) return;
    if (strlen(text) > kFieldSize - 1) return;
    if (text[0] != 'S' && text[0] != 'T' && text[0] != 'C') return;
    CopyText(mSpecialLogFormatBuf, text);
    mLogFormatSource = level;
    TrimLogFormat(mSpecialLogFormatBuf);
}

void LogSourceSetDateFormat(const char* text, SourceLevel level) {
    static const struct {
        const char* name;
        DateOrder order;
    } kOrders[] = {{"DMY", DateOrder::kDmy}, {"DYM", DateOrder::kDym}, {"MDY", DateOrder::kMdy},
                   {"MYD", DateOrder::kMyd}, {"YDM", DateOrder::kYdm}, {"YMD", DateOrder::kYmd}};
    if (text == nullptr || level < mDateFormatSource) return;
    for (const auto& known : kOrders) {
        if (strcasecmp(text, known.name) == 0) {
            mDateFormat = known.order;
            mDateFormatSource = level;
            return;
        }
    }
}

void LogSourceSetFixGmt(const char* text, SourceLevel level) {
    if (text == nullptr || level < mFixGmtSource) return;
    mFixGmt = LeadingInt(text) != 0 ? 1 : 0;
    mFixGmtSource = level;
}

DateOrder LogSourceGetDateFormat() {
    return mDateFormat;
}

void LogSourceSetDebugEnabled(int enabled) {
    mDebugEnabled = enabled;
}
int LogSourceDebugEnabled() {
    return mDebugEnabled;
}

const char* LogSourceSiteLogFormat() {
    return mLogFormatSource != 0 ? mSpecialLogFormatBuf : nullptr;
}

int LogSourceFixGmtEnabled() {
    return mFixGmt;
}
int32_t LogSourceEpochStart() {
    return mEpochStart;
}
int32_t LogSourceEpochEnd() {
    return mEpochEnd;
}

void TrimLogFormat(char* text) {
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '?')) text[--len] = '\0';
}

void ComputeTimeSettings() {
    tzset();
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_mday = 1;
    t.tm_year = 70;
    t.tm_isdst = -1;
    time_t start = mktime(&t);
    mEpochStart = (start >= INT32_MIN && start <= INT32_MAX) ? static_cast<int32_t>(start) : 0;
    // Epoch-stamped logs run to the end of the 32-bit range.
    mEpochEnd = INT32_MAX;
}

}  // namespace tw
