// Relative date ranges: the words a nightly or weekly report asks for
// instead of dates it would have to compute itself.
#include "config/relative_range.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "config/relative_range_for_tests.h"

namespace tw {

constexpr long kMostDays = 3650;

// Set by tests only; process-wide as the clock it stands in for.
static time_t mTestNow = 0;

static struct tm DayOf(time_t now);
static struct tm Normalised(struct tm day);
static void WriteDay(char* out, size_t size, const struct tm& day);
static long DaysOfLastN(const char* word);
static int RangeOf(const char* word, const struct tm& today, struct tm* first, struct tm* last);

int RelativeRange(const char* word, time_t now, char* start, size_t startSize, char* end,
                  size_t endSize) {
    if (word == nullptr) return 0;
    const struct tm today = DayOf(now);
    struct tm first = today;
    struct tm last = today;
    if (!RangeOf(word, today, &first, &last)) return 0;
    WriteDay(start, startSize, Normalised(first));
    WriteDay(end, endSize, Normalised(last));
    return 1;
}

time_t RunNow() {
    return mTestNow != 0 ? mTestNow : time(nullptr);
}

void SetRunNowForTests(time_t now) {
    mTestNow = now;
}

// first and last of the range word names, relative to today; 0 when word
// names none.
static int RangeOf(const char* word, const struct tm& today, struct tm* first, struct tm* last) {
    // Days since Monday: tm_wday counts from Sunday.
    const int sinceMonday = (today.tm_wday + 6) % 7;
    if (strcasecmp(word, "today") == 0) return 1;
    if (strcasecmp(word, "yesterday") == 0) {
        first->tm_mday--;
        last->tm_mday--;
    } else if (strcasecmp(word, "thisweek") == 0) {
        first->tm_mday -= sinceMonday;
    } else if (strcasecmp(word, "lastweek") == 0) {
        first->tm_mday -= sinceMonday + 7;
        last->tm_mday -= sinceMonday + 1;
    } else if (strcasecmp(word, "thismonth") == 0) {
        first->tm_mday = 1;
    } else if (strcasecmp(word, "lastmonth") == 0) {
        first->tm_mon--;
        first->tm_mday = 1;
        last->tm_mday = 0;  // the day before the 1st of this month
    } else if (strcasecmp(word, "thisyear") == 0) {
        first->tm_mon = 0;
        first->tm_mday = 1;
    } else if (strcasecmp(word, "lastyear") == 0) {
        first->tm_year--;
        first->tm_mon = 0;
        first->tm_mday = 1;
        last->tm_year--;
        last->tm_mon = 11;
        last->tm_mday = 31;
    } else {
        const long days = DaysOfLastN(word);
        if (days == 0) return 0;
        first->tm_mday -= static_cast<int>(days);
        last->tm_mday--;
    }
    return 1;
}

// N of "lastNdays" (1 to 3650), or 0 for any other word.
static long DaysOfLastN(const char* word) {
    if (strncasecmp(word, "last", 4) != 0) return 0;
    const char* digits = word + 4;
    size_t n = strspn(digits, "0123456789");
    if (n == 0 || n > 4 || strcasecmp(digits + n, "days") != 0) return 0;
    const long days = strtol(digits, nullptr, 10);
    return (days >= 1 && days <= kMostDays) ? days : 0;
}

// The local calendar day of now, at noon so that a change of summer time
// never moves it to a neighbouring day.
static struct tm DayOf(time_t now) {
    struct tm day;
    if (localtime_r(&now, &day) == nullptr) memset(&day, 0, sizeof day);
    day.tm_hour = 12;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    return Normalised(day);
}

static struct tm Normalised(struct tm day) {
    day.tm_hour = 12;
    day.tm_isdst = -1;
    if (mktime(&day) == static_cast<time_t>(-1)) memset(&day, 0, sizeof day);
    return day;
}

static void WriteDay(char* out, size_t size, const struct tm& day) {
    FormatTextN(out, size, "%02d%02d%04d", day.tm_mon + 1, day.tm_mday, day.tm_year + 1900);
}

}  // namespace tw
