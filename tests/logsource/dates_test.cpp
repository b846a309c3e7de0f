// Date and time field parsers, the date order, the year rule, the settings
// and the end-of-line conversion.
#include <climits>
#include <cstdint>

#include "common/text.h"
#include "fixture.h"

namespace tw {
namespace {

// Checks the path from a date field to calendar fields and on to 32-bit seconds. The field parsers
// are called directly through RunParser, and their raw fields are compared before anything
// normalises them. The later steps, such as the GMT correction and the limits of the 32-bit range,
// are mostly tested by feeding whole lines to the fixture's source, where 1 means a hit and 0 a
// refused line. Results depend on the process time zone and on the settings in force, so tests
// that compare fixed clock times choose both first.
class DatesTest : public LogSourceTest {};

struct FieldCase {
    const char* label;
    // Selects the parser in RunParser's switch. A code without a case there calls nothing and
    // gives "", so a new parser needs its case before its rows mean anything.
    char code;
    const char* order;  // date order to set, or null for the default
    const char* field;
    const char* expected;  // calendar fields after the call, "" = untouched
};

// Runs the parser for code on a zeroed struct tm and returns the fields as text. Only the epoch
// parser takes the whole settings; codes 2, 4 and 5 get just the date order, and the rest depend
// on neither.
static std::string RunParser(const ReaderSettings* settings, char code, const char* field) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_isdst = -1;
    // The parsers work on a copy in an array of kFieldSize, so rows must stay shorter than that.
    char text[kFieldSize];
    CopyText(text, field);
    switch (code) {
        case '0':
            ParseEpoch(settings, text, &t);
            break;
        case '1':
            ParseDateTime1(text, &t);
            break;
        case '2':
            ParseDate2(settings->dateOrder, text, &t);
            break;
        case '3':
            ParseDate3(text, &t);
            break;
        case '4':
            ParseDateTime4(settings->dateOrder, text, &t);
            break;
        case '5':
            ParseDate5(settings->dateOrder, text, &t);
            break;
        case '9':
            ParseTime9(text, &t);
            break;
    }
    // Six zero fields count as untouched. A code 9 row of 00:00:00 would look the same, so a row
    // for a successful parse needs at least one field that is not zero.
    if (t.tm_sec == 0 && t.tm_min == 0 && t.tm_hour == 0 && t.tm_mday == 0 && t.tm_mon == 0 &&
        t.tm_year == 0) {
        return "";
    }
    // Raw fields, before any normalisation: year as years since 1900.
    char out[80];
    // Months print from 0 and years from 1900: 10 October 2000 reads "y100 m9 d10".
    snprintf(out, sizeof out, "y%d m%d d%d %02d:%02d:%02d", t.tm_year, t.tm_mon, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

TEST_F(DatesTest, FieldParsersFillTheFieldsTheyRecognise) {
    // "01/02/03" is month 1, day 2 by default, giving m0 d2, but day 1, month 2 under DMY, giving
    // m1 d1. Ranges are not checked at this stage: "12/31/99" under DMY keeps month 31 as m30.
    // Malformed CLF stamps must leave every field alone, even when the fault comes late, as in
    // "13:1x".
    const FieldCase cases[] = {
        {"clf stamp, zone ignored", '1', nullptr, "10/Oct/2000:13:55:36 -0700",
         "y100 m9 d10 13:55:36"},
        {"clf lower-case month", '1', nullptr, "10/oct/2000:13:55:36", ""},
        {"clf date only", '1', nullptr, "10/Oct/2000", "y100 m9 d10 00:00:00"},
        {"clf two-digit year", '1', nullptr, "10/Oct/99:01:02:03", "y99 m9 d10 01:02:03"},
        {"clf year 00 is 1900", '1', nullptr, "10/Oct/00:01:02:03", "y0 m9 d10 01:02:03"},
        {"clf day without slash", '1', nullptr, "10", ""},
        {"clf bad year end", '1', nullptr, "10/Oct/2000x", ""},
        {"clf bad hour end", '1', nullptr, "10/Oct/2000:13x", ""},
        {"clf month cut short", '1', nullptr, "10/Oc", ""},
        // The usual layout is read at fixed places; anything else as before.
        {"clf stamp alone", '1', nullptr, "05/Mar/2001:13:10:00", "y101 m2 d5 13:10:00"},
        {"clf seconds run on", '1', nullptr, "05/Mar/2001:13:10:007", "y101 m2 d5 13:10:07"},
        {"clf any second separator", '1', nullptr, "05/Mar-2001:13:10:00", "y101 m2 d5 13:10:00"},
        {"clf bad minute digit", '1', nullptr, "05/Mar/2001:13:1x:00", ""},
        {"clf one-digit day", '1', nullptr, "5/Mar/2001:13:10:00 +0000", "y101 m2 d5 13:10:00"},
        {"clf last month", '1', nullptr, "31/Dec/1999:23:59:59", "y99 m11 d31 23:59:59"},
        {"mdy default", '2', nullptr, "01/02/03", "y103 m0 d2 00:00:00"},
        {"dmy", '2', "DMY", "01/02/03", "y103 m1 d1 00:00:00"},
        {"year first wins", '2', "DMY", "1999-12-31", "y99 m11 d31 00:00:00"},
        {"ymd with year last is mdy", '2', "YMD", "12/31/99", "y99 m11 d31 00:00:00"},
        {"dmy keeps odd month", '2', "DMY", "12/31/99", "y99 m30 d12 00:00:00"},
        {"two-digit 38", '2', nullptr, "1/1/38", "y138 m0 d1 00:00:00"},
        {"two-digit 39", '2', nullptr, "1/1/39", "y39 m0 d1 00:00:00"},
        {"year first code 3", '3', nullptr, "2000-10-10", "y100 m9 d10 00:00:00"},
        {"code 3 two-digit", '3', nullptr, "99-12-31", "y99 m11 d31 00:00:00"},
        {"code 3 leading spaces", '3', nullptr, "  2000-10-10", "y100 m9 d10 00:00:00"},
        {"date and time", '4', nullptr, "10/10/00 13:55:36", "y100 m9 d10 13:55:36"},
        {"code 4 date alone", '4', nullptr, "10/10/00", "y100 m9 d10 00:00:00"},
        {"code 4 two-digit 38", '4', nullptr, "1/1/38 1:2:3", "y138 m0 d1 01:02:03"},
        {"rfc date", '5', nullptr, "Tue, 10 Oct 2000", "y100 m9 d10 00:00:00"},
        {"rfc long weekday", '5', nullptr, "Tuesday, 10 Oct 2000", ""},
        {"rfc unknown month is january", '5', nullptr, "Tue, 10 Xyz 2000", "y100 m0 d10 00:00:00"},
        {"rfc year 00 is 2000", '5', nullptr, "Tue, 10 oct 00", "y100 m9 d10 00:00:00"},
        {"rfc numeric", '5', nullptr, "10/11/99", "y99 m9 d11 00:00:00"},
        {"rfc cut short", '5', nullptr, "Tue, 1", "y100 m0 d1 00:00:00"},
        {"time", '9', nullptr, "13:55:36", "y0 m0 d0 13:55:36"},
        {"time without seconds", '9', nullptr, "13:55", "y0 m0 d0 13:55:00"},
        {"hour alone", '9', nullptr, "13", ""},
        {"time bad minutes", '9', nullptr, "13:55x", ""},
        {"empty field", '2', nullptr, "", ""},
    };
    for (const FieldCase& c : cases) {
        // Rows without an order rely on the default, so a DMY set for an earlier row must not
        // carry over.
        Reset();
        if (c.order != nullptr) SetOrder(c.order, kLevelForm);
        EXPECT_EQ(RunParser(&source->settings, c.code, c.field), c.expected) << c.label;
    }
}

// The number reader of sizes and statuses, whose first eighteen digits
// are added up without the range checks.
TEST_F(DatesTest, ReadLong64SaturatesAtTheRangeOfLong) {
    // Eighteen digits always fit in 64 bits, while nineteen may not, so the rows sit on both sides
    // of that length and of both limits. The row of leading zeros shows that a long number is not
    // in itself an overflow.
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"", 0},
        {" \t+42 bytes", 42},
        {"-17", -17},
        {"123456789012345678", 123456789012345678},
        {"1234567890123456789", 1234567890123456789},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"99999999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"0000000000000000000000042", 42},
        {"12ab", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLong64(c.text), c.value) << c.text;
}

TEST_F(DatesTest, YearRulePivotsAt39) {
    // Each pair is the year given and the tm_year expected. 0 to 38 gain 100, 1900 to 2038 lose
    // 1900, and the other values in the table pass unchanged; the pairs sit at the edges of these
    // two ranges.
    const int cases[][2] = {{-5, -5},  {0, 100},    {38, 138},   {39, 39},
                            {99, 99},  {138, 138},  {139, 139},  {1899, 1899},
                            {1900, 0}, {2038, 138}, {2039, 2039}};
    for (const auto& c : cases) EXPECT_EQ(TmYearFromYear(c[0]), c[1]) << c[0];
}

TEST_F(DatesTest, EpochValuesAndTheirShift) {
    // With UTC as the local zone, the expected texts can be checked against the epoch values
    // directly.
    UseZone("UTC0");
    struct tm t;
    memset(&t, 0, sizeof t);
    ParseEpoch(&source->settings, "975000000", &t);
    EXPECT_EQ(TmText(t), "2000-11-23 17:20:00");
    // Counted from 1904: 1904-01-01 to 1970-01-01 is 2082844800 seconds.
    ParseEpoch(&source->settings, "3000000000", &t);
    // 3000000000 is beyond the signed 32-bit range, so it is taken as counted from 1904: less
    // 2082844800 it is 917155200, in January 1999.
    EXPECT_EQ(TmText(t), "1999-01-24 05:20:00");
    ParseEpoch(&source->settings, "3029529600", &t);  // 2000-01-01 00:00 UTC counted from 1904
    EXPECT_EQ(TmText(t), "2000-01-01 00:00:00");
    // An epoch-stamped log of today stays where it is.
    ParseEpoch(&source->settings, "1700000000", &t);
    EXPECT_EQ(TmText(t), "2023-11-14 22:13:20");
    // The largest signed 32-bit value is the last one read as counted from 1970.
    ParseEpoch(&source->settings, "2147483647", &t);
    EXPECT_EQ(TmText(t), "2038-01-19 03:14:07");
    // Beyond 32 bits strtoul gives 4294967295, which the shift cannot place.
    ParseEpoch(&source->settings, "99999999999", &t);
    // 4294967295 less 2082844800 is 2212122495, still above 2147483647. The text expected is that
    // of the instant -1, one second before 1970.
    EXPECT_EQ(TmText(t), "1969-12-31 23:59:59");
}

TEST_F(DatesTest, SiteFormatEpochCountedFrom1904) {
    UseZone("UTC0");
    SetFormat("S0u", kLevelForm);
    LogSourceResetFormatState(source);
    HitRecord hit;
    // The last row is the highest value the shift can place: 4230328447 less 2082844800 is
    // 2147483647. The first two rows must meet at one instant, although they count from different
    // years.
    const struct {
        const char* line;
        int32_t time;
        const char* local;
    } cases[] = {
        {"3029529600 /a", 946684800, "2000-01-01 00:00:00"},  // from 1904
        {"946684800 /b", 946684800, "2000-01-01 00:00:00"},   // the same instant from 1970
        {"4230328447 /c", INT32_MAX, "2038-01-19 03:14:07"},  // the last second, from 1904
    };
    for (const auto& c : cases) {
        // Stops the test when a line is refused, since hit would then not hold this line's values.
        ASSERT_EQ(Feed(c.line, &hit), 1) << c.line;
        EXPECT_EQ(hit.time, c.time) << c.line;
        EXPECT_EQ(TmText(hit.tm), c.local) << c.line;
    }
}

TEST_F(DatesTest, SettingsFollowTheirSourceLevel) {
    SetOrder("ymd", kLevelForm);
    EXPECT_EQ(DateOrderOf(&settings), DateOrder::kYmd);
    // The rejected value must not claim the account level either; if it did, the form-level DMY
    // that follows would be ignored.
    SetOrder("Y-M-D", kLevelAccount);  // unknown: no change, no level
    EXPECT_EQ(DateOrderOf(&settings), DateOrder::kYmd);
    // A second value from the same level replaces the first.
    SetOrder("DMY", kLevelForm);
    EXPECT_EQ(DateOrderOf(&settings), DateOrder::kDmy);
    SetOrder("MYD", kLevelAccount);
    // The config level ranks below the account level, so this later call changes nothing: the
    // level decides, not the order of the calls.
    SetOrder("YDM", kLevelConfig);
    EXPECT_EQ(DateOrderOf(&settings), DateOrder::kMyd);

    SetGmt("1", kLevelForm);
    // Config outranks form, so the 0 replaces the 1. Together with the calls below, the ranking is
    // form, then config, then account.
    SetGmt("0", kLevelConfig);
    EXPECT_EQ(settings.fixGmt, 0);
    SetGmt("1", kLevelAccount);
    SetGmt("0", kLevelConfig);
    EXPECT_EQ(settings.fixGmt, 1);
    // Unlike an unknown date order, a bad value here is not ignored: it switches the correction
    // off.
    SetGmt("x", kLevelAccount);  // not a number: off
    EXPECT_EQ(settings.fixGmt, 0);
}

// Each log source reads under its own settings: nothing of one reaches
// another read at the same time.
TEST_F(DatesTest, TwoSourcesReadUnderTheirOwnSettings) {
    // Begins from zeroed settings and is filled before LogSourceCreate receives it; the fixture's
    // source keeps the default month-first order.
    LogSourceSettings dayFirst = {};
    SetDateOrder(&dayFirst, "DMY", kLevelForm);
    SetSiteLogFormat(&dayFirst, "T2u", kLevelForm);
    LogSource* other = LogSourceCreate(&dayFirst, 0);
    SetFormat("T2u", kLevelForm);
    const std::string line = "01/02/03\t/x";
    HitRecord mine;
    HitRecord theirs;
    // The day-first source reads first, so an order leaking out of it would show in the fixture's
    // reading of the same line: 1 February for one, 2 January for the other.
    ASSERT_EQ(LogSourceFeedLine(other, line.data(), line.size(), &theirs), 1);
    ASSERT_EQ(Feed(line, &mine), 1);
    EXPECT_EQ(TmText(theirs.tm), "2003-02-01 00:00:00");
    EXPECT_EQ(TmText(mine.tm), "2003-01-02 00:00:00");
    LogSourceDestroy(other);
}

TEST_F(DatesTest, GmtCorrectionMovesTheHitAndItsHour) {
    SetGmt("1", kLevelForm);
    // Five hours west of Greenwich with no summer time, so 12:00 UTC must become 07:00.
    UseZone("EST5");
    HitRecord hit;
    ASSERT_EQ(Feed("1.2.3.4 - - [10/Oct/2000:12:00:00 +0000] \"GET / HTTP/1.0\" 200 5", &hit), 1);
    EXPECT_EQ(hit.time, LocalTime(2000, 10, 10, 7));
    EXPECT_EQ(hit.tm.tm_hour, 7);
    EXPECT_EQ(TmText(hit.tm), "2000-10-10 07:00:00");
    // A malformed date is still refused with the correction on.
    EXPECT_EQ(Feed("1.2.3.4 - - [10/oct/2000:12:00:00 +0000] \"GET / HTTP/1.0\" 200 5", &hit), 0);
}

// Each UTC stamp is moved by the zone's offset at its own instant: summer
// time, the changes of the rules since 1970 (London kept +1 h all through
// 1970) and the hours around a change.
TEST_F(DatesTest, GmtCorrectionUsesTheOffsetAtEachInstant) {
    SetGmt("1", kLevelForm);
    // One second separates 06:59:59 and 07:00:00 UTC on 2 April, yet the New York clock goes from
    // 01:59:59 to 03:00:00. On 29 October, 05:30 and 06:30 UTC both read 01:30. London in January
    // 1970 is an hour ahead with dst 0, so the offset cannot be worked out from the flag. Named
    // zones come from the system's zone data.
    const struct {
        const char* zone;
        const char* stamp;
        int32_t time;  // the UTC instant of the stamp
        const char* local;
        int dst;
    } cases[] = {
        {"America/New_York", "10/Jul/2000:12:00:00", 963230400, "2000-07-10 08:00:00", 1},
        {"America/New_York", "10/Jan/2001:12:00:00", 979128000, "2001-01-10 07:00:00", 0},
        {"America/New_York", "02/Apr/2000:06:59:59", 954658799, "2000-04-02 01:59:59", 0},
        {"America/New_York", "02/Apr/2000:07:00:00", 954658800, "2000-04-02 03:00:00", 1},
        {"America/New_York", "29/Oct/2000:05:30:00", 972797400, "2000-10-29 01:30:00", 1},
        {"America/New_York", "29/Oct/2000:06:30:00", 972801000, "2000-10-29 01:30:00", 0},
        {"Europe/London", "10/Jan/2001:12:00:00", 979128000, "2001-01-10 12:00:00", 0},
        {"Europe/London", "10/Jul/2000:12:00:00", 963230400, "2000-07-10 13:00:00", 1},
        {"Europe/London", "10/Jan/1970:12:00:00", 820800, "1970-01-10 13:00:00", 0},
        {"Europe/London", "31/Dec/2000:23:30:00", 978305400, "2000-12-31 23:30:00", 0},
        {"EST5", "10/Oct/2000:12:00:00", 971179200, "2000-10-10 07:00:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.stamp);
        UseZone(c.zone);
        LogSourceResetFormatState(source);
        HitRecord hit;
        std::string line = std::string("h - - [") + c.stamp + " +0000] \"GET / HTTP/1.0\" 200 5";
        ASSERT_EQ(Feed(line, &hit), 1);
        EXPECT_EQ(hit.time, c.time);
        EXPECT_EQ(TmText(hit.tm), c.local);
        // The flag needs its own check: the two 01:30 rows of October have the same text and
        // differ only in time and dst.
        EXPECT_EQ(hit.tm.tm_isdst, c.dst);
    }
}

// A log's first and last times, read as local time by the date guessing,
// are moved the same way for the range test; without the correction they
// stay as they are.
TEST_F(DatesTest, LogDatesAreCorrectedAtTheirOwnInstant) {
    UseZone("America/New_York");
    // Noon on the New York clock is 16:00 UTC in July, or 963244800. Corrected, the same clock
    // reading is taken as UTC, four hours earlier: 963230400. In January the difference is five
    // hours.
    int32_t july = LocalTime(2000, 7, 10, 12);
    int32_t january = LocalTime(2001, 1, 10, 12);
    // Checked before the correction is switched on: the time must come back unchanged.
    EXPECT_EQ(CorrectGmtTime(&source->settings, july), july);
    SetGmt("1", kLevelForm);
    EXPECT_EQ(CorrectGmtTime(&source->settings, july), 963230400);
    EXPECT_EQ(CorrectGmtTime(&source->settings, january), 979128000);
    // West of Greenwich the first seconds of the range read as UTC lie
    // before it: held at its start.
    EXPECT_EQ(CorrectGmtTime(&source->settings, INT32_MIN + 60), INT32_MIN);
    UseZone("Asia/Tokyo");
    // Tokyo is nine hours ahead, so the correction adds 32400 seconds; from 60 below the limit
    // this would overflow and must stop at INT32_MAX.
    EXPECT_EQ(CorrectGmtTime(&source->settings, INT32_MAX - 60), INT32_MAX);
}

TEST_F(DatesTest, MemoisedConversionEqualsTheLibrary) {
    // POSIX zone strings count westward, so "IST-5:30" lies east of Greenwich. The half-hour and
    // 45-minute offsets catch a memo that assumes whole hours, and the European rule changes its
    // clocks on other dates than the New York one.
    const char* zones[] = {"EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "<+0545>-5:45", "UTC0",
                           "CET-1CEST,M3.5.0,M10.5.0/3"};
    for (const char* zone : zones) {
        UseZone(zone);
        for (int step = 0; step < 2; step++) {  // the second pass runs on a warm memo
            // The month stays January while the day runs past 31, so the conversion must also
            // carry days into months: day 61 of 2010 is 2 March.
            for (int day = 1; day <= 365; day += 3) {
                for (int hour = 0; hour < 24; hour++) {
                    struct tm a;
                    memset(&a, 0, sizeof a);
                    a.tm_year = 110;
                    a.tm_mon = 0;
                    a.tm_mday = day;
                    a.tm_hour = hour;
                    a.tm_min = (hour * 7) % 60;
                    a.tm_sec = day % 60;
                    // Leaves the choice of summer or standard time to the conversion, as mktime
                    // does for a negative value.
                    a.tm_isdst = -1;
                    // Copied before either conversion, because both normalise their argument in
                    // place; the checks below compare the normalised fields too.
                    struct tm b = a;
                    int32_t mine = LogSourceLocalToTime(source, &a);
                    time_t lib = mktime(&b);
                    // An ASSERT ends the test at the first difference, where an EXPECT could
                    // report thousands.
                    ASSERT_EQ(mine, lib) << zone << " day " << day << " hour " << hour;
                    ASSERT_EQ(TmText(a), TmText(b));
                    ASSERT_EQ(a.tm_wday, b.tm_wday);
                    ASSERT_EQ(a.tm_yday, b.tm_yday);
                    ASSERT_EQ(a.tm_isdst, b.tm_isdst);
                }
            }
        }
    }
    // Every minute of the autumn change in New York.
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    // Covers 00:00 to 03:59 on 7 November 2010. The clock goes back at 02:00, so each minute from
    // 01:00 to 01:59 occurs twice, and the source must pick the same one of the two as mktime.
    for (int m = 0; m < 240; m++) {
        struct tm a;
        memset(&a, 0, sizeof a);
        a.tm_year = 110;
        a.tm_mon = 10;
        a.tm_mday = 7;
        a.tm_hour = m / 60;
        a.tm_min = m % 60;
        a.tm_isdst = -1;
        struct tm b = a;
        ASSERT_EQ(LogSourceLocalToTime(source, &a), mktime(&b)) << m;
    }
}

TEST_F(DatesTest, ConversionsThatDoNotFitFail) {
    HitRecord hit;
    // The two dates near the limits miss them by more than any zone offset, so the outcome does
    // not hang on the local zone. Year 00 fails because CLF stamps read it as 1900, without the
    // pivot that two-digit years get in numeric dates. The last line overflows in the fields
    // themselves.
    const char* lines[] = {
        "h - - [10/Oct/1901:00:00:00 +0000] \"GET / HTTP/1.0\" 200 5",  // before 1901-12-13
        "h - - [20/Jan/2038:00:00:00 +0000] \"GET / HTTP/1.0\" 200 5",  // after 2038-01-19
        "h - - [10/Oct/00:00:00:00 +0000] \"GET / HTTP/1.0\" 200 5",    // year 1900
        "h - - [99999999999/Oct/2000:99999:99999:99999 +0000] \"GET / HTTP/1.0\" 200 5",
    };
    for (const char* line : lines) EXPECT_EQ(Feed(line, &hit), 0) << line;
    // The accepted counterpart, just inside the limit of 19 January 2038, 03:14:07 UTC.
    EXPECT_EQ(Feed("h - - [18/Jan/2038:00:00:00 +0000] \"GET / HTTP/1.0\" 200 5", &hit), 1);
    // Out-of-range fields normalise as the library does.
    SetOrder("DMY", kLevelForm);
    SetFormat("T2u", kLevelForm);
    LogSourceResetFormatState(source);
    // Day 12, month index 30 and year 1999: thirty months are two years and six months, which
    // carries the date to 12 July 2001. The line is accepted, not refused, although no month 31
    // exists.
    ASSERT_EQ(Feed("12/31/99\t/x", &hit), 1);
    EXPECT_EQ(TmText(hit.tm), "2001-07-12 00:00:00");
}

}  // namespace
}  // namespace tw
