// The log source's settings with their source levels, and the time window
// and GMT offset computed from them once before reading.
#include "didudaze/settings.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "common/text.h"

namespace tw {

// Keeps one process-wide set of log settings in static variables: the setters fill them,
// ComputeTimeSettings turns them and the current zone into numbers, and the getters hand the
// results out. A setter accepts a value from the same or a higher source level, so at equal levels
// the last accepted value wins. The GMT switch has to be set before ComputeTimeSettings runs,
// because a later change does not touch the stored offset.
static constexpr int kDateFormatMDY = 3;

static char mSpecialLogFormatBuf[kFieldSize];
static SourceLevel mLogFormatSource = kLevelDefaultLow;
static int mDateFormat = kDateFormatMDY;
static SourceLevel mDateFormatSource = kLevelDefault;
static int mFixGmt = 0;
static SourceLevel mFixGmtSource = kLevelDefault;
static int32_t mGmtOffset = 0;
static int32_t mEpochStart = 0;
static int32_t mEpochEnd = INT32_MAX;
static int mDebugEnabled = 0;

void DidudAze_ResetSettings() {
    mSpecialLogFormatBuf[0] = '\0';
    mLogFormatSource = kLevelDefaultLow;
    mDateFormat = kDateFormatMDY;
    mDateFormatSource = kLevelDefault;
    mFixGmt = 0;
    mFixGmtSource = kLevelDefault;
    mGmtOffset = 0;
    mEpochStart = 0;
    mEpochEnd = INT32_MAX;
    mDebugEnabled = 0;
}

void DidudAze_SetLogFormat(const char* text, SourceLevel level) {
    if (text == nullptr || level < mLogFormatSource) return;
    if (strlen(text) > kFieldSize - 1) return;
    // A rejected text leaves both the old format and its level in place. As the first character is
    // S, T or C, the trimming below cannot empty an accepted format.
    if (text[0] != 'S' && text[0] != 'T' && text[0] != 'C') return;
    CopyText(mSpecialLogFormatBuf, text);
    mLogFormatSource = level;
    TrimLogFormat(mSpecialLogFormatBuf);
}

void DidudAze_SetDateFormat(const char* text, SourceLevel level) {
    static const char* const kOrders[] = {"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"};
    if (text == nullptr || level < mDateFormatSource) return;
    for (int i = 0; i < 6; i++) {
        if (strcasecmp(text, kOrders[i]) == 0) {
            // MDY is found at index 2 and stored as 3, which is kDateFormatMDY. An unknown order
            // falls out of the loop and changes nothing.
            mDateFormat = i + 1;
            mDateFormatSource = level;
            return;
        }
    }
}

void DidudAze_SetFixGmt(const char* text, SourceLevel level) {
    if (text == nullptr || level < mFixGmtSource) return;
    mFixGmt = LeadingInt(text) != 0 ? 1 : 0;
    mFixGmtSource = level;
}

int DidudAze_GetDateFormat() {
    return mDateFormat;
}

void DidudAze_SetDebugEnabled(int enabled) {
    mDebugEnabled = enabled;
}
int DidudAze_DebugEnabled() {
    return mDebugEnabled;
}

const char* DidudAze_SiteLogFormat() {
    return mLogFormatSource != 0 ? mSpecialLogFormatBuf : nullptr;
}

int32_t DidudAze_GmtOffset() {
    return mGmtOffset;
}
int32_t DidudAze_EpochStart() {
    return mEpochStart;
}
int32_t DidudAze_EpochEnd() {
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
    // In a zone one hour east of GMT this local midnight is -3600, five hours west it is 18000.
    mEpochStart = (start >= INT32_MIN && start <= INT32_MAX) ? static_cast<int32_t>(start) : 0;
    // Epoch-stamped logs run to the end of the 32-bit range.
    mEpochEnd = INT32_MAX;

    mGmtOffset = 0;
    if (mFixGmt == 1) {
        // This is 1970-01-03 00:00 GMT. Its GMT fields read as local standard time give a, and its
        // local fields give 172800 back as b. One hour east of GMT, a is 169200 and the offset
        // 3600. Two days after the epoch, neither result comes near the 0 and -1 rejected below.
        time_t ref = 172800;
        struct tm utc;
        struct tm local;
        gmtime_r(&ref, &utc);
        localtime_r(&ref, &local);
        utc.tm_isdst = 0;
        local.tm_isdst = -1;
        time_t a = mktime(&utc);
        time_t b = mktime(&local);
        if (a != 0 && b != 0 && a != -1 && b != -1) mGmtOffset = static_cast<int32_t>(b - a);
    }
}

}  // namespace tw
