// Guessing the time of a line whatever its dialect, from the shapes of its
// fields: used where the dialect is not known yet (the dates of a log).
#include "logsource/guess_date.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "logsource/field_parsers.h"
#include "logsource/fields.h"
#include "logsource/parse_line.h"
#include "logsource/settings.h"

namespace tw {

// Guesses one time value for a line, first asking the readers of forms that date themselves.
// Otherwise it picks a separator, splits the line in place, reduces each field to a shape and
// hands fields of a known shape to a parser that fills one shared calendar struct. A field holding
// date and time together ends the walk; separate date and time fields add up until the line ends.
// The struct is converted as local time at the end.
static constexpr int kShapeMax = 30;

// Shape of a field: 'n' for a digit run, 'a' for a letter run, any other
// character as itself; at most 30 characters.
static void BuildShape(const char* text, char* shape) {
    // "10/Oct/2024:13:55:36" becomes "n/a/n:n:n:n". The caller's buffer needs kShapeMax + 1
    // characters for the terminator.
    int len = 0;
    char last = 0;
    for (const char* p = text; *p != '\0' && len < kShapeMax; p++) {
        char c = *p;
        char s;
        if (c >= '0' && c <= '9')
            s = 'n';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            s = 'a';
        else
            s = c;
        // Only digit and letter runs collapse; repeated punctuation stays, so "1--2" gives "n--n".
        if ((s == 'n' || s == 'a') && s == last) continue;
        shape[len++] = s;
        last = s;
    }
    shape[len] = '\0';
}

// Returns 0 for a blank text, 1 for a date, 2 for a time. *yearPosition is written only when a
// number above 91 is met, so the caller presets it.
static int ParseTripletAndGuessType(const char* text, int32_t* triplet, int* yearPosition) {
    triplet[0] = triplet[1] = triplet[2] = 0;
    if (text == nullptr) return 0;
    const char* p = text;
    const char* end = text + strlen(text);
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    if (p >= end) return 0;
    int yearSeen = 0;
    char sep1 = 0;
    char sep2 = 0;
    int seps = 0;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &triplet[i]);
        if (triplet[i] > 91) {
            yearSeen = 1;
            *yearPosition = i;
            // 2024 becomes 124, while 99 stays 99.
            if (triplet[i] > 1899) triplet[i] -= 1900;
        }
        if (p >= end) break;
        if (seps == 0)
            sep1 = *p;
        else
            sep2 = *p;
        seps++;
        p++;
    }
    if (yearSeen) return 1;
    if (sep1 == ':' || sep2 == ':') return 2;
    // Without a year or a colon, equal separators mean a date: "10/12/24" is one.
    return sep1 == sep2 ? 1 : 2;
}

static void ParseGenericTriplet(DateOrder dateOrder, const char* text, struct tm* t, int* dateFlag,
                                int* timeFlag) {
    int32_t n[3];
    int yearPosition = 3;
    int kind = ParseTripletAndGuessType(text, n, &yearPosition);
    if (kind == 1) {
        DateOrder order = dateOrder;
        // A leading year overrides the configured order: 2024/25/12 can only be year, day, month,
        // while 2024-03-04 is taken as year, month, day.
        if (yearPosition == 0)
            order = (n[1] > 12 && n[2] <= 12) ? DateOrder::kYdm : DateOrder::kYmd;
        AssignByOrder(t, order, n);
        *dateFlag = 1;
    } else if (kind == 2) {
        int64_t later = static_cast<int64_t>(n[0]) * 3600 + static_cast<int64_t>(n[1]) * 60 + n[2];
        int64_t held = static_cast<int64_t>(t->tm_hour) * 3600 +
                       static_cast<int64_t>(t->tm_min) * 60 + t->tm_sec;
        // The latest time of day on the line wins: after 13:55:36 (50136 seconds), a field 0:00:12
        // changes nothing. The sums are 64-bit because the numbers are unchecked.
        if (!*timeFlag || later > held) {
            t->tm_hour = n[0];
            t->tm_min = n[1];
            t->tm_sec = n[2];
        }
        *timeFlag = 1;
    }
}

static int InGuessEpochWindow(uint32_t v) {
    // From 1990-01-01 to the end of the 32-bit range, counted from 1970 and
    // from 1904.
    const uint32_t kFrom1970 = 631152000u;
    const uint32_t kTo1970 = 2147483647u;
    const uint32_t kFrom1904 = 2713996800u;
    // The sum is 4230328447, which still fits 32 unsigned bits; an oversized number, read as
    // 4294967295, falls outside both windows.
    const uint32_t kTo1904 = 2147483647u + 2082844800u;
    return (v >= kFrom1970 && v <= kTo1970) || (v >= kFrom1904 && v <= kTo1904);
}

int32_t GuessDateTimeFromLine(const ReaderSettings* settings, char* line) {
    // The forms with readers of their own keep their time where no shape
    // below finds it (an ISO stamp inside JSON, a syslog line's own date
    // without a year): their readers date them.
    const int32_t own = OwnFormLineTime(settings, line);
    if (own != 0) return own;
    int tabs = 0;
    int commas = 0;
    for (const char* p = line; *p != '\0'; p++) {
        if (*p == '\t')
            tabs++;
        else if (*p == ',')
            commas++;
    }
    // Counted before splitting, which overwrites separators with terminators. Up to 14 commas are
    // put down to ordinary text.
    char sep = commas > 14 ? 'C' : (tabs > 0 ? 'T' : 'S');
    struct tm t;
    memset(&t, 0, sizeof t);
    // Lets mktime work out whether daylight saving applies.
    t.tm_isdst = -1;
    int dateFlag = 0;
    int timeFlag = 0;
    FieldCursor cursor;
    StartFields(&cursor, line, 0);
    for (;;) {
        SplitField(&cursor, sep);
        char* field = cursor.validStart;
        if (cursor.validLen == 0) {
            // An empty field between two separators is skipped; only one at the line's end stops
            // the walk.
            if (cursor.nextFieldStart >= cursor.lineEnd) break;
            NextField(&cursor);
            continue;
        }
        char shape[kShapeMax + 1];
        BuildShape(field, shape);
        int ends = 0;
        if (strcmp(shape, "n") == 0) {
            if (InGuessEpochWindow(ReadUlong32(field))) {
                ParseEpoch(settings, field, &t);
                dateFlag = timeFlag = 1;
                ends = 1;
            }
        } else if (strcmp(shape, "n/a/n:n:n:n -n") == 0 || strcmp(shape, "n/a/n:n:n:n +n") == 0 ||
                   strcmp(shape, "n/a/n:n:n:n n") == 0) {
            ParseDateTime1(field, &t);
            dateFlag = timeFlag = 1;
            ends = 1;
        } else if (strcmp(shape, "n/n/n n:n:n") == 0) {
            ParseDateTime4(settings->dateOrder, field, &t);
            dateFlag = timeFlag = 1;
            ends = 1;
        } else if (strcmp(shape, "a, n a n") == 0) {
            ParseDate5(settings->dateOrder, field, &t);
            // Five characters exclude a dotted IPv4 address, whose shape "n.n.n.n" has seven.
            dateFlag = 1;
        } else if (strlen(shape) == 5 && shape[0] == 'n' && shape[2] == 'n' && shape[4] == 'n') {
            ParseGenericTriplet(settings->dateOrder, field, &t, &dateFlag, &timeFlag);
        }
        if (ends) break;
        if (cursor.nextFieldStart >= cursor.lineEnd) break;
        NextField(&cursor);
    }
    // A time alone is not enough, whereas a date alone converts at midnight, since the struct
    // began zeroed.
    if (!dateFlag) return 0;
    time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1) || r < INT32_MIN || r > INT32_MAX) return -1;
    return static_cast<int32_t>(r);
}

}  // namespace tw
