// The figures of the data reports in the forms a program reads back:
// ISO 8601 dates and times, plain decimal counts, fixed point labels.
#include "report/data_figures.h"

#include <cinttypes>
#include <cstdlib>

#include "common/text.h"

namespace tw {

// Formats model values as text in buffers that the caller owns, keeping no state between calls.
// The buffers are passed as array references, so one of the wrong size does not compile. The date,
// time and label functions empty the buffer first, which leaves an empty string when there is
// nothing to format.
static constexpr int kWeekdays = 7;
static const char* const kWeekdayNames[kWeekdays] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};

void FormatIsoDate(char (&out)[kIsoDateSize], ModelDate date) {
    out[0] = '\0';
    // All three parts must be 0 for this; a date with only some of them 0 is still written out.
    if (date.year == 0 && date.month == 0 && date.day == 0) return;
    FormatText(out, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
               static_cast<int>(date.day));
}

void FormatIsoTime(char (&out)[kIsoTimeSize], time_t t) {
    out[0] = '\0';
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return;
    // tm_gmtoff is the offset the zone had at t, summer time included.
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, so the parts are taken from the absolute value: an offset of
    // -12600 seconds gives 210 minutes and prints as -03:30.
    const long minutes = labs(offset) / 60;
    FormatText(out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
               local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
               offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

void FormatWholeNumber(char (&out)[kWholeNumberSize], SuperLong count) {
    // Widening high before the multiplication keeps the product in 64 bits: high 3 and low 5 give
    // 3000000005.
    const uint64_t value = static_cast<uint64_t>(count.high) * 1000000000u + count.low;
    FormatText(out, "%" PRIu64, value);
}

void FormatPointLabel(char (&out)[kPointLabelSize], SectionId chart, const ModelPoint& point) {
    out[0] = '\0';
    switch (chart) {
        case SectionId::kDaily: {
            // FormatIsoDate accepts only an array of exactly kIsoDateSize, and out is larger, so
            // the day goes through a buffer of its own.
            char day[kIsoDateSize];
            FormatIsoDate(day, point.date);
            CopyText(out, day);
            break;
        }
        case SectionId::kWeekdays:
            CopyText(out, WeekdayName(point.weekday));
            break;
        case SectionId::kHours:
            FormatText(out, "%02d", static_cast<int>(point.hour));
            break;
        default:
            break;
    }
}

const char* WeekdayName(int32_t weekday) {
    return weekday >= 0 && weekday < kWeekdays ? kWeekdayNames[weekday] : "";
}

}  // namespace tw
