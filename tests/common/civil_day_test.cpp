// Calendar day numbers and UTC fields, checked against the library's own
// UTC conversion.
#include "common/civil_day.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>

namespace tw {
namespace {

// The year is given in full, but the month counts from 0 as in struct tm, so 11 is December.
// Values are stored unchecked, which lets the tests pass fields that are out of range.
static struct tm Fields(int year, int mon, int mday, int hour = 0, int min = 0, int sec = 0) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    return t;
}

TEST(CivilDayTest, DayNumbersOfKnownDays) {
    const struct {
        // Months count from 1 here, unlike in Fields. The cases include both sides of the epoch,
        // the leap day of 2000, and the days on which signed 32-bit seconds begin and end.
        int year, month, day;
        int64_t number;
    } cases[] = {
        {1970, 1, 1, 0},      {1969, 12, 31, -1},   {2000, 2, 29, 11016},
        {2000, 3, 1, 11017},  {1900, 3, 1, -25508}, {1901, 12, 13, -24856},
        {2038, 1, 19, 24855}, {2009, 8, 17, 14473}, {2010, 8, 17, 14838},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.number)
            << c.year << "-" << c.month << "-" << c.day;
}

// Every day from 1900 to 2040 goes back to the date it came from.
TEST(CivilDayTest, CivilFromDaysInvertsDaysFromCivil) {
    for (int64_t n = DaysFromCivil(1900, 1, 1); n <= DaysFromCivil(2040, 12, 31); n++) {
        int64_t year = 0;
        int month = 0;
        int day = 0;
        CivilFromDays(n, &year, &month, &day);
        ASSERT_EQ(DaysFromCivil(year, month, day), n) << year << "-" << month << "-" << day;
        // A round trip alone could succeed with a month or day out of range if both functions
        // erred alike, so the ranges are checked separately.
        ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << n;
    }
}

// Out-of-range fields normalise as the library's UTC conversion does.
TEST(CivilDayTest, UtcFieldsAgreeWithTheLibrary) {
    // Fields may overflow in either direction. Month 30 of 1999 is July 2001, day 0 of January
    // 2000 is 31 December 1999, and 24:60:61 on 1 July 2000 is 01:01:01 on 2 July.
    const struct tm cases[] = {
        Fields(2000, 9, 10, 12),
        Fields(2000, 12, 1),
        Fields(2000, -1, 1),
        Fields(2001, 1, 29),
        Fields(2000, 0, 0),
        Fields(1999, 30, 12),
        Fields(2000, 6, 1, 24, 60, 61),
        Fields(2000, 6, 1, -1, -1),
        Fields(1901, 11, 13, 20, 45, 52),
        Fields(2038, 0, 19, 3, 14, 7),
        Fields(2024, 1, 29, 23, 59),
        Fields(1969, 11, 31, 23, 59, 59),
    };
    for (const struct tm& c : cases) {
        // timegm normalises the struct it is given, so it works on a copy and UtcFieldsToTime
        // still sees the raw fields.
        struct tm copy = c;
        int64_t expect = static_cast<int64_t>(timegm(&copy));
        int64_t got = 0;
        ASSERT_EQ(UtcFieldsToTime(c, &got), 1) << expect;
        EXPECT_EQ(got, expect);
    }
}

TEST(CivilDayTest, UtcFieldsBeyond32BitsFail) {
    // The 7 is a marker: it must survive the three failing calls, which shows that a failure
    // leaves the output untouched.
    int64_t got = 7;
    // One second past the largest signed 32-bit time; the next call is one second before the
    // smallest. The smallest itself must be accepted, as the last two checks show.
    EXPECT_EQ(UtcFieldsToTime(Fields(2038, 0, 19, 3, 14, 8), &got), 0);
    EXPECT_EQ(UtcFieldsToTime(Fields(1901, 11, 13, 20, 45, 51), &got), 0);
    struct tm zero;
    memset(&zero, 0, sizeof zero);  // day 0 of January 1900
    EXPECT_EQ(UtcFieldsToTime(zero, &got), 0);
    EXPECT_EQ(got, 7);
    EXPECT_EQ(UtcFieldsToTime(Fields(1901, 11, 13, 20, 45, 52), &got), 1);
    EXPECT_EQ(got, INT32_MIN);
}

}  // namespace
}  // namespace tw
