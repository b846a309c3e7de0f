// The log source layer: settings, line reading, format detection, parsing.
#include "didudaze/didudaze.h"

#include <cstring>
#include <strings.h>

#include "common/text.h"

namespace tw {

static constexpr int kDateFormatMDY = 3;

static char mSpecialLogFormatBuf[kFieldSize];
static SourceLevel mLogFormatSource = kLevelDefaultLow;
static int mDateFormat = kDateFormatMDY;
static SourceLevel mDateFormatSource = kLevelDefault;
static int mFixGmt = 0;
static SourceLevel mFixGmtSource = kLevelDefault;

static void TrimLogFormat(char* text);

void DidudAze_Reset() {
    mSpecialLogFormatBuf[0] = '\0';
    mLogFormatSource = kLevelDefaultLow;
    mDateFormat = kDateFormatMDY;
    mDateFormatSource = kLevelDefault;
    mFixGmt = 0;
    mFixGmtSource = kLevelDefault;
}

void DidudAze_SetLogFormat(const char* text, SourceLevel level) {
    if (text == nullptr || level < mLogFormatSource) return;
    if (strlen(text) > kFieldSize - 1) return;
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

int DidudAze_GetDateFormat() { return mDateFormat; }

static void TrimLogFormat(char* text) {
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '?')) text[--len] = '\0';
}

}  // namespace tw
