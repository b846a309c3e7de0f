// The relative date ranges on a fixed clock: month and year ends, a week
// across a year end, and the words that are not ranges.
#include "config/relative_range.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "common/request.h"
#include "config/param.h"
#include "config/relative_range_for_tests.h"
#include "config_fixture.h"

namespace tw {
namespace {

// Noon local time of a calendar day.
static time_t Noon(int year, int month, int day) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // -1 leaves it to mktime to find out whether summer time applies. With the 0 from the
    // initialiser, a summer date would be taken as standard time and come out at 13:00 in London.
    t.tm_isdst = -1;
    return mktime(&t);
}

// The time zone belongs to the whole process, so each test runs under a fixed one and the caller's
// is put back afterwards.
class RelativeRangeTest : public ::testing::Test {
   protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        // Copied, because the setenv below may invalidate the pointer from getenv.
        if (tz != nullptr) savedTz_ = tz;
        // Kept apart from the text, since an unset TZ means the system's default zone while an
        // empty one means UTC.
        hadTz_ = tz != nullptr;
        setenv("TZ", "Europe/London", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        // Runs after a failed assertion too, so the clock fixed by one test does not reach the
        // next.
        SetRunNowForTests(0);
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(RelativeRangeTest, TableOnAFixedClock) {
    // The rows call Noon, so the table must be built after SetUp has set the zone. Both ends of a
    // range are included: last7days on 4 January 2027 runs from 28 December to 3 January, seven
    // days without today.
    struct Case {
        const char* label;
        time_t now;
        const char* word;
        const char* start;
        const char* end;
    } cases[] = {
        {"today", Noon(2027, 1, 4), "today", "01042027", "01042027"},
        {"any case", Noon(2027, 1, 4), "YesterDay", "01032027", "01032027"},
        {"yesterday across a year end", Noon(2027, 1, 1), "yesterday", "12312026", "12312026"},
        {"yesterday across a month end", Noon(2026, 3, 1), "yesterday", "02282026", "02282026"},
        {"this week from Monday", Noon(2027, 1, 7), "thisweek", "01042027", "01072027"},
        {"this week on a Sunday", Noon(2027, 1, 10), "thisweek", "01042027", "01102027"},
        {"this week across a year end", Noon(2027, 1, 1), "thisweek", "12282026", "01012027"},
        {"last week across a year end", Noon(2027, 1, 4), "lastweek", "12282026", "01032027"},
        {"this month", Noon(2026, 2, 14), "thismonth", "02012026", "02142026"},
        {"last month of a leap year", Noon(2024, 3, 31), "lastmonth", "02012024", "02292024"},
        {"last month across a year end", Noon(2027, 1, 4), "lastmonth", "12012026", "12312026"},
        {"this year", Noon(2027, 1, 4), "thisyear", "01012027", "01042027"},
        {"last year", Noon(2027, 1, 4), "lastyear", "01012026", "12312026"},
        {"last 7 days end yesterday", Noon(2027, 1, 4), "last7days", "12282026", "01032027"},
        {"last 30 days", Noon(2026, 3, 31), "last30days", "03012026", "03302026"},
        {"last 1 day", Noon(2026, 3, 31), "last1days", "03302026", "03302026"},
        {"last 3650 days", Noon(2027, 1, 4), "last3650days", "01062017", "01032027"},
        {"summer time starts", Noon(2026, 3, 30), "yesterday", "03292026", "03292026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char start[kDateTextSize] = "";
        char end[kDateTextSize] = "";
        // A refused word leaves nothing to compare, so the test stops here; a wrong date only
        // fails its own row.
        ASSERT_EQ(1, RelativeRange(c.word, c.now, start, sizeof start, end, sizeof end));
        EXPECT_STREQ(c.start, start);
        EXPECT_STREQ(c.end, end);
    }
    // 0 and 3651 lie just outside the accepted counts of 1 and 3650 above. A plain date is refused
    // as well.
    for (const char* word : {"last0days", "last3651days", "last7day", "lastdays", "last-1days",
                             "tomorrow", "01012027", "", "last12345days"}) {
        SCOPED_TRACE(word);
        // Filled beforehand, so that a refusal which writes to either buffer, even just an empty
        // string, is noticed.
        char start[kDateTextSize] = "x";
        char end[kDateTextSize] = "y";
        EXPECT_EQ(0, RelativeRange(word, Noon(2027, 1, 4), start, sizeof start, end, sizeof end));
        EXPECT_STREQ("x", start);
        EXPECT_STREQ("y", end);
    }
}

// The date item takes the words from every source and fills the range as
// eight-digit dates, which the rest of the run reads as before.
TEST_F(RelativeRangeTest, DateItemTakesTheWords) {
    // CompareParam is given no time, so the run's clock has to be fixed instead.
    SetRunNowForTests(Noon(2027, 1, 4));
    ReportRequest req;
    CgiEnvironment env;
    for (ParamSource source : {kShell, kCgiForm, kAccountLine}) {
        // Clears the dates of the previous source, which would otherwise hide a word that was
        // ignored.
        initialize(&req, &env);
        CompareParam("date=lastweek", &req, &env, source);
        EXPECT_STREQ("12282026", req.dateStart);
        EXPECT_STREQ("01032027", req.dateEnd);
    }
    // An ordinary pair of dates must still pass through the same item unchanged.
    initialize(&req, &env);
    CompareParam("date=01012027,01312027", &req, &env, kShell);
    EXPECT_STREQ("01012027", req.dateStart);
    EXPECT_STREQ("01312027", req.dateEnd);
}

}  // namespace
}  // namespace tw
