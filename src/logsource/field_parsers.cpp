// The parsers of the date and time fields of every dialect, and the number
// readers they and the line parser share.
#include "logsource/field_parsers.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "logsource/settings.h"

namespace tw {

// Turns the text of date, time and number fields into integers and struct tm members. The parsers
// that follow a configured date order read three numbers, let GuessDateBestEffort overrule that
// order when a value can only be a year, and pass through AssignByOrder and TmYearFromYear; the
// bracketed stamp tries a fixed layout before a general walk. A null or empty field leaves the
// struct tm as it was, so a date parser and a time parser can fill the same one in turn. Days,
// hours and the like are stored as read, without range checks.
static const char* const mpMonthStrs[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads a run of digits at p (stopping at end); the value wraps in 32 bits.
const char* ReadDigits(const char* p, const char* end, int32_t* value) {
    // Unsigned, because signed overflow would be undefined: "4294967297" gives 1. Without digits
    // the value is 0 and p comes back unmoved, so a caller that must have a number has to look at
    // the position.
    uint32_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10u + static_cast<uint32_t>(*p - '0');
        p++;
    }
    *value = static_cast<int32_t>(v);
    return p;
}

static int IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtol in base 10 on a 64-bit long: blanks and a sign allowed, reading
// stops at the first other character, saturation at the range of long,
// 0 without digits.
int64_t ReadLong64(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    uint64_t v = 0;
    // Eighteen digits stay within the range: those are added up unchecked.
    for (int n = 0; n < 18 && *p >= '0' && *p <= '9'; n++, p++)
        v = v * 10 + static_cast<unsigned>(*p - '0');
    // The negative range reaches one further than the positive one, so the limit is a magnitude
    // that depends on the sign.
    const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    int saturated = 0;
    while (*p >= '0' && *p <= '9') {
        unsigned d = static_cast<unsigned>(*p - '0');
        if (!saturated) {
            // Tested before multiplying, so that v never passes the limit. With v at
            // 922337203685477580 and the positive limit, a next digit 7 still fits, while 8 lowers
            // the quotient to 922337203685477579 and saturates.
            if (v > (limit - d) / 10)
                saturated = 1;
            else
                v = v * 10 + d;
        }
        p++;
    }
    if (saturated) v = limit;
    // Negated while unsigned: the magnitude of INT64_MIN has no positive int64_t to negate.
    return negative ? static_cast<int64_t>(~v + 1) : static_cast<int64_t>(v);
}

// A count that doesn't fit is clamped, not wrapped: "5000000000" gives 4294967295, a negative one
// gives 0, and so does "-", which has no digits.
uint32_t ReadByteCount(const char* text) {
    int64_t v = ReadLong64(text);
    if (v < 0) return 0;
    return v > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(v);
}

// Unlike a byte count, a status out of range becomes 0 instead of the nearest limit.
int32_t ReadStatus(const char* text) {
    int64_t v = ReadLong64(text);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

// strtoul on a 32-bit unsigned long: blanks and a sign allowed, a negative
// value negated in 32 bits, a value beyond 32 bits gives 4294967295.
uint32_t ReadUlong32(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    uint64_t v = 0;
    int overflow = 0;
    while (*p >= '0' && *p <= '9') {
        if (!overflow) {
            v = v * 10 + static_cast<uint64_t>(*p - '0');
            // Before each step v fits in 32 bits, so the 64-bit product can't overflow; once the
            // flag is set, the remaining digits are only skipped.
            if (v > UINT32_MAX) overflow = 1;
        }
        p++;
    }
    if (overflow) return UINT32_MAX;
    uint32_t r = static_cast<uint32_t>(v);
    // "-1" gives 4294967295. Overflow has been dealt with above, so a value that is too large
    // isn't negated even behind a minus sign.
    return negative ? 0u - r : r;
}

// Gives years since 1900, as tm_year wants them. 0 to 38 are taken as 2000 to 2038 (24 becomes
// 124), 39 to 138 as already counted from 1900, and 1900 to 2038 are reduced (2024 becomes 124).
// Anything else passes unchanged.
int TmYearFromYear(int y) {
    if (y < 0) return y;
    if (y >= 39 && y <= 138) return y;
    if (y <= 38) return y + 100;
    if (y >= 1900 && y <= 2038) return y - 1900;
    return y;
}

// Subtracts with wraparound, since a long run of digits can leave INT32_MIN in a month, where a
// plain subtraction would overflow.
static int32_t Minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void AssignByOrder(struct tm* t, DateOrder order, const int32_t* n) {
    int day = 0;
    int month = 0;
    int year = 0;
    switch (order) {
        case DateOrder::kDmy:
            day = n[0];
            month = n[1];
            year = n[2];
            break;
        case DateOrder::kDym:
            day = n[0];
            year = n[1];
            month = n[2];
            break;
        case DateOrder::kMyd:
            month = n[0];
            year = n[1];
            day = n[2];
            break;
        case DateOrder::kYdm:
            year = n[0];
            day = n[1];
            month = n[2];
            break;
        case DateOrder::kYmd:
            year = n[0];
            month = n[1];
            day = n[2];
            break;
        case DateOrder::kMdy:
            month = n[0];
            day = n[1];
            year = n[2];
            break;
    }
    t->tm_mday = day;
    t->tm_mon = Minus(month, 1);
    t->tm_year = TmYearFromYear(year);
}

void GuessDateBestEffort(DateOrder dateFormat, struct tm* t, const int32_t* triplet) {
    DateOrder order = dateFormat;
    // No day or month reaches 90, so such a first number is a year: 2024-05-06 is read year first
    // even when the order is month first. Smaller years, such as 24, rely on the configured order.
    if (triplet[0] >= 90) order = DateOrder::kYmd;
    // A large last number means the year comes last. The two orders that already end in the year
    // are left alone, as only they know whether day or month leads.
    if (triplet[2] >= 90 && dateFormat != DateOrder::kMdy && dateFormat != DateOrder::kDmy)
        order = DateOrder::kMdy;
    AssignByOrder(t, order, triplet);
}

void ParseDateOrTimeTriplet(const char* text, int32_t* triplet) {
    triplet[0] = triplet[1] = triplet[2] = 0;
    if (text == nullptr) return;
    const char* p = text;
    const char* end = text + strlen(text);
    while (p < end && *p == ' ') p++;
    if (p >= end) return;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &triplet[i]);
        // Applied at every position, because the year's place isn't known here; 2024 becomes 124.
        // Numbers that the text lacks stay 0, so "12:30" gives 12, 30, 0.
        if (triplet[i] > 1899) triplet[i] -= 1900;
        if (p >= end) return;
        p++;
    }
}

// Reads up to three numbers, each followed by one separator of any kind.
// Returns the position after the separator that follows the third number.
static const char* ReadThreeNumbers(const char* p, const char* end, int32_t* n) {
    n[0] = n[1] = n[2] = 0;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &n[i]);
        // Returning end tells ParseDateTime4 that no time follows. Years stay whole here, and
        // TmYearFromYear reduces them later.
        if (p >= end) return end;
        p++;
    }
    return p;
}

int32_t PlausibleEpoch(const ReaderSettings* settings, int32_t value) {
    const int32_t epochStart = settings->epochStart;
    const int32_t epochEnd = settings->epochEnd;
    if (value >= epochStart && value <= epochEnd) return value;
    // 1904-01-01 to 1970-01-01.
    const uint32_t shift = 2082844800u;
    // Moves a stamp between the 1904 and 1970 epochs, in unsigned arithmetic so that it may wrap.
    // 3786912000 arrives as -508055296, below a start of 0, and subtracting the shift gives
    // 1704067200.
    int32_t w = value < epochStart ? static_cast<int32_t>(static_cast<uint32_t>(value) - shift)
                                   : static_cast<int32_t>(static_cast<uint32_t>(value) + shift);
    // If the shifted value misses the window too, the original is kept.
    return w >= epochStart && w <= epochEnd ? w : value;
}

void ParseEpoch(const ReaderSettings* settings, const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    time_t value = PlausibleEpoch(settings, static_cast<int32_t>(ReadUlong32(text)));
    struct tm local;
    // Fills every member in the process's time zone, and only when the conversion succeeds.
    if (localtime_r(&value, &local) != nullptr) *t = local;
}

void ParseDateTime1(const char* text, struct tm* t) {
    if (text == nullptr) return;
    ParseDateTime1Len(text, strlen(text), t);
}

// The month (0 to 11) whose name the three characters at p are, as the
// stamps write it ("Jan", case and all); -1 for none.
static int MonthOfName(const char* p) {
    // The caller must have made sure that three characters can be read at p; the text needn't be
    // terminated.
    for (int i = 0; i < 12; i++) {
        if (memcmp(p, mpMonthStrs[i], 3) == 0) return i;
    }
    return -1;
}

// The stamp as nearly every line writes it, "dd/Mon/yyyy:hh:mm:ss" and no
// digit after, read at its fixed places: what the general reading below
// gives for it, without its walk over the digits and the month names.
// 0 when the text is laid out otherwise.
static int ReadFixedStamp(const char* text, size_t len, struct tm* t) {
    // A digit at offset 20 means longer seconds, which the general reading must take.
    if (len < 20 || (len > 20 && text[20] >= '0' && text[20] <= '9')) return 0;
    // Offset 6 isn't checked, because the general reading skips the character after the month
    // whatever it is.
    if (text[2] != '/' || text[11] != ':' || text[14] != ':' || text[17] != ':') return 0;
    static constexpr int kDigits[] = {0, 1, 7, 8, 9, 10, 12, 13, 15, 16, 18, 19};
    int d[20];
    for (int at : kDigits) {
        d[at] = text[at] - '0';
        if (d[at] < 0 || d[at] > 9) return 0;
    }
    const int month = MonthOfName(text + 3);
    if (month < 0) return 0;
    int year = d[7] * 1000 + d[8] * 100 + d[9] * 10 + d[10];
    if (year > 1899) year -= 1900;
    t->tm_mday = d[0] * 10 + d[1];
    t->tm_mon = month;
    t->tm_year = year;
    t->tm_hour = d[12] * 10 + d[13];
    t->tm_min = d[15] * 10 + d[16];
    t->tm_sec = d[18] * 10 + d[19];
    return 1;
}

void ParseDateTime1Len(const char* text, size_t len, struct tm* t) {
    if (text == nullptr || len == 0) return;
    if (ReadFixedStamp(text, len, t)) return;
    const char* end = text + len;
    int32_t day;
    const char* p = ReadDigits(text, end, &day);
    if (p >= end || *p != '/') return;
    p++;
    // The length is checked first, since the comparison reads three characters.
    const int month = end - p >= 3 ? MonthOfName(p) : -1;
    if (month < 0) return;
    p = end - p >= 4 ? p + 4 : end;
    int32_t year;
    p = ReadDigits(p, end, &year);
    if (p < end && *p != ':') return;
    if (year > 1899) year -= 1900;
    int32_t hour = 0;
    int32_t min = 0;
    int32_t sec = 0;
    // The time may stop early: "5/Mar/2024" means midnight and "5/Mar/2024:10:30" has 0 seconds.
    // Members are assigned only after all checks, so a rejected stamp changes nothing.
    if (p < end) {
        p = ReadDigits(p + 1, end, &hour);
        if (p < end && *p != ':') return;
        if (p < end) {
            p = ReadDigits(p + 1, end, &min);
            if (p < end && *p != ':') return;
            if (p < end) ReadDigits(p + 1, end, &sec);
        }
    }
    t->tm_mday = day;
    t->tm_mon = month;
    t->tm_year = year;
    t->tm_hour = hour;
    t->tm_min = min;
    t->tm_sec = sec;
}

// Looks only at the last six characters, a blank, a sign and hhmm. The result is seconds east of
// UTC: " +0530" gives 19800 and " -0800" gives -28800. On 0, *seconds is untouched.
int ReadStampOffset(const char* text, size_t len, int32_t* seconds) {
    if (text == nullptr || len < 6) return 0;
    const char* p = text + len - 6;
    if (p[0] != ' ' || (p[1] != '+' && p[1] != '-')) return 0;
    for (int i = 2; i < 6; i++) {
        if (p[i] < '0' || p[i] > '9') return 0;
    }
    const int hours = (p[2] - '0') * 10 + (p[3] - '0');
    const int minutes = (p[4] - '0') * 10 + (p[5] - '0');
    if (hours > 23 || minutes > 59) return 0;
    const int32_t east = hours * 3600 + minutes * 60;
    *seconds = p[1] == '-' ? -east : east;
    return 1;
}

void ParseDate2(DateOrder order, const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    int32_t n[3];
    ReadThreeNumbers(text, text + strlen(text), n);
    GuessDateBestEffort(order, t, n);
}

// The order is fixed as year, month, day: "2024-05-06" is stored as 124, 4, 6, the triplet reader
// having reduced the year.
void ParseDate3(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    int32_t n[3];
    ParseDateOrTimeTriplet(text, n);
    t->tm_mday = n[2];
    t->tm_mon = Minus(n[1], 1);
    t->tm_year = n[0];
}

void ParseDateTime4(DateOrder order, const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    const char* end = text + strlen(text);
    int32_t n[3];
    const char* rest = ReadThreeNumbers(text, end, n);
    GuessDateBestEffort(order, t, n);
    // A date without a time leaves the hour, minute and second as they were.
    if (rest < end) {
        int32_t time3[3];
        ParseDateOrTimeTriplet(rest, time3);
        t->tm_hour = time3[0];
        t->tm_min = time3[1];
        t->tm_sec = time3[2];
    }
}

void ParseDate5(DateOrder order, char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    char first = text[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
        ParseDate2(order, text, t);
        return;
    }
    char* end = text + strlen(text);
    // The worded form needs a three-letter day name and a comma, as in "Tue, 05 Mar 2024"; the day
    // number is read from offset 5.
    if (end - text < 4 || text[3] != ',') return;
    char* p = end - text >= 5 ? text + 5 : end;
    int32_t day;
    p = const_cast<char*>(ReadDigits(p, end, &day));
    if (p < end && *p == ' ') {
        while (p < end && *p == ' ') p++;
    }
    int month = 0;
    if (end - p >= 3) {
        char name[4] = {p[0], p[1], p[2], '\0'};
        // Cuts the caller's text after the month name. The year beyond the cut is still read,
        // because end was taken beforehand.
        if (end - p > 3) p[3] = '\0';
        for (int i = 0; i < 12; i++) {
            if (strcasecmp(name, mpMonthStrs[i]) == 0) {
                month = i;
                break;
            }
        }
    }
    p = end - p >= 4 ? p + 4 : end;
    int32_t year;
    ReadDigits(p, end, &year);
    if (year > 1899) year -= 1900;
    t->tm_mday = day;
    t->tm_mon = month;
    // A year written 2024 is 124 by now and passes unchanged; one written 24 becomes 124 here.
    t->tm_year = TmYearFromYear(year);
}

void ParseTime9(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    const char* end = text + strlen(text);
    int32_t hour;
    const char* p = ReadDigits(text, end, &hour);
    if (p >= end || *p != ':') return;
    int32_t min;
    p = ReadDigits(p + 1, end, &min);
    // Seconds are optional, so "9:05" gives 9, 5, 0, but any other character after the minutes, as
    // in "9:05 PM", rejects the whole field.
    if (p < end && *p != ':') return;
    int32_t sec = 0;
    if (p < end) ReadDigits(p + 1, end, &sec);
    t->tm_hour = hour;
    t->tm_min = min;
    t->tm_sec = sec;
}

}  // namespace tw
