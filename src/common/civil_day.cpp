// Calendar arithmetic without a time zone.
#include "common/civil_day.h"

#include <climits>

namespace tw {

static constexpr int64_t kSecondsPerDay = 86400;

// The days-from-civil count of eras of 400 years, which repeat exactly.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t mp = month > 2 ? month - 3 : month + 9;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

int64_t DayNumberOf(const struct tm& t) {
    return DaysFromCivil(static_cast<int64_t>(t.tm_year) + 1900, t.tm_mon + 1, t.tm_mday);
}

int UtcFieldsToTime(const struct tm& t, int64_t* out) {
    int64_t month = t.tm_mon;
    int64_t year = static_cast<int64_t>(t.tm_year) + 1900 + month / 12;
    month %= 12;
    if (month < 0) {
        month += 12;
        year--;
    }
    // The day of month, the hours, minutes and seconds may lie outside
    // their ranges: counting them from the first of the month normalises
    // them as mktime would.
    int64_t days = DaysFromCivil(year, static_cast<int>(month) + 1, 1) + t.tm_mday - 1;
    int64_t value = days * kSecondsPerDay + static_cast<int64_t>(t.tm_hour) * 3600 +
                    static_cast<int64_t>(t.tm_min) * 60 + t.tm_sec;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    *out = value;
    return 1;
}

}  // namespace tw
