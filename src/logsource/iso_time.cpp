// Reading ISO 8601 stamps at their fixed places.
#include "logsource/iso_time.h"

namespace tw {

// Checks the separators at their fixed places, reads the digits in pairs, and writes the calendar
// fields only once every check has passed.
static constexpr size_t kIsoStampLen = 19;  // "yyyy-mm-ddThh:mm:ss"

// The two-digit number at p, or -1 when either character is no digit.
static int TwoDigits(const char* p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

int ParseIsoDateTime(const char* text, size_t len, struct tm* t) {
    // An absent JSON text arrives here as null; the length test keeps every fixed index below, up
    // to 18, inside text.
    if (text == nullptr || len < kIsoStampLen) return 0;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return 0;
    const int century = TwoDigits(text);
    const int yearInCentury = TwoDigits(text + 2);
    const int month = TwoDigits(text + 5);
    const int day = TwoDigits(text + 8);
    const int hour = TwoDigits(text + 11);
    const int minute = TwoDigits(text + 14);
    const int second = TwoDigits(text + 17);
    // The tests against 1 also catch the -1 that TwoDigits gives for a non-digit.
    if (century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1 || hour < 0 ||
        minute < 0 || second < 0)
        return 0;
    // For "2024", 20 * 100 + 24 - 1900 gives 124. Fields not set here, tm_isdst among them, keep
    // the caller's values.
    t->tm_year = century * 100 + yearInCentury - 1900;
    t->tm_mon = month - 1;
    t->tm_mday = day;
    t->tm_hour = hour;
    t->tm_min = minute;
    t->tm_sec = second;
    return 1;
}

}  // namespace tw
