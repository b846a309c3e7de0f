// The log source's settings with their source levels, and the reader
// settings a run computes from them once before reading.
#include "logsource/settings.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "common/text.h"

namespace tw {

// Takes the log source's settings from several sources and turns them into the fixed values that
// readers use. Each setter compares the incoming level with the stored one and records the new
// level with the value, so at equal levels the later call wins. MakeReaderSettings then copies the
// outcome, so it has to run after the last setter.
void SetSiteLogFormat(LogSourceSettings* settings, const char* text, SourceLevel level) {
    if (text == nullptr || level < settings->siteFormatLevel) return;
    if (strlen(text) > kFieldSize - 1) return;
    if (text[0] != 'S' && text[0] != 'T' && text[0] != 'C') return;
    CopyText(settings->siteFormat, text);
    settings->siteFormatLevel = level;
    // Trimming comes after the copy because it cuts in place, and text is const.
    TrimLogFormat(settings->siteFormat);
}

void SetDateOrder(LogSourceSettings* settings, const char* text, SourceLevel level) {
    static const struct {
        const char* name;
        DateOrder order;
    } kOrders[] = {{"DMY", DateOrder::kDmy}, {"DYM", DateOrder::kDym}, {"MDY", DateOrder::kMdy},
                   {"MYD", DateOrder::kMyd}, {"YDM", DateOrder::kYdm}, {"YMD", DateOrder::kYmd}};
    if (text == nullptr || level < settings->dateOrderLevel) return;
    for (const auto& known : kOrders) {
        if (strcasecmp(text, known.name) == 0) {
            settings->dateOrder = known.order;
            settings->dateOrderLevel = level;
            return;
        }
    }
}

void SetFixGmt(LogSourceSettings* settings, const char* text, SourceLevel level) {
    if (text == nullptr || level < settings->fixGmtLevel) return;
    // A leading 0 is stored too, so a source of sufficient level can switch the correction off
    // again.
    settings->fixGmt = LeadingInt(text) != 0 ? 1 : 0;
    settings->fixGmtLevel = level;
}

DateOrder DateOrderOf(const LogSourceSettings* settings) {
    // The enum's zero value means that no order was set.
    return settings->dateOrder == DateOrder{} ? DateOrder::kMdy : settings->dateOrder;
}

void MakeReaderSettings(ReaderSettings* out, const LogSourceSettings* in, int debug) {
    out->hasSiteFormat = in->siteFormatLevel != 0;
    CopyText(out->siteFormat, in->siteFormat);
    out->dateOrder = DateOrderOf(in);
    out->fixGmt = in->fixGmt;
    out->debug = debug;
    tzset();
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_mday = 1;
    t.tm_year = 70;
    t.tm_isdst = -1;
    // Midnight is taken in local time: a zone one hour ahead of UTC gives -3600, one five hours
    // behind gives 18000.
    time_t start = mktime(&t);
    out->epochStart = (start >= INT32_MIN && start <= INT32_MAX) ? static_cast<int32_t>(start) : 0;
    // Epoch-stamped logs run to the end of the 32-bit range.
    out->epochEnd = INT32_MAX;
}

void TrimLogFormat(char* text) {
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '?')) text[--len] = '\0';
}

}  // namespace tw
