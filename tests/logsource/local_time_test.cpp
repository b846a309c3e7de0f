// The GMT correction of a hit's time: a stamp's own offset from UTC, and
// today's rule for a stamp without one.
#include "logsource/local_time.h"

#include "fixture.h"

namespace tw {

namespace {

class LocalTimeTest : public LogSourceTest {};

// 2000-10-10 18:55:36 UTC.
constexpr int32_t kInstant = 971204136;

}  // namespace

TEST_F(LocalTimeTest, StampOffsetNamesTheInstantUnderTheGmtCorrection) {
    struct Case {
        const char* zone;
        const char* format;  // null: the Combined dialect
        const char* line;
        int32_t time;
        const char* local;
    } cases[] = {
        {"America/New_York", nullptr,
         "h - - [10/Oct/2000:13:55:36 -0500] \"GET /a HTTP/1.0\" 200 1", kInstant,
         "2000-10-10 14:55:36"},
        {"Europe/London", nullptr, "h - - [10/Oct/2000:13:55:36 -0500] \"GET /a HTTP/1.0\" 200 1",
         kInstant, "2000-10-10 19:55:36"},
        {"Europe/London", nullptr, "h - - [10/Oct/2000:19:25:36 +0030] \"GET /a HTTP/1.0\" 200 1",
         kInstant, "2000-10-10 19:55:36"},
        // Without an offset the written time is taken as GMT, as before.
        {"America/New_York", "S1u", "10/Oct/2000:18:55:36 /a", kInstant, "2000-10-10 14:55:36"},
        {"Europe/London", "S1u", "10/Oct/2000:18:55:36 /a", kInstant, "2000-10-10 19:55:36"},
        // Not an offset: the stamp is read without one.
        {"Europe/London", "S1u", "[10/Oct/2000:18:55:36 -2500] /a", kInstant,
         "2000-10-10 19:55:36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.line);
        Reset();
        if (c.format != nullptr) SetFormat(c.format, kLevelForm);
        SetGmt("1", kLevelForm);
        UseZone(c.zone);
        HitRecord hit;
        ASSERT_EQ(Feed(c.line, &hit), 1);
        EXPECT_EQ(hit.time, c.time);
        EXPECT_EQ(TmText(hit.tm), c.local);
    }
}

// Without the GMT correction the written time is local time whatever the
// offset says.
TEST_F(LocalTimeTest, StampOffsetIsIgnoredWithoutTheGmtCorrection) {
    UseZone("America/New_York");
    HitRecord hit;
    ASSERT_EQ(Feed("h - - [10/Oct/2000:13:55:36 +0900] \"GET /a HTTP/1.0\" 200 1", &hit), 1);
    EXPECT_EQ(hit.time, LocalTime(2000, 10, 10, 13, 55, 36));
    EXPECT_EQ(TmText(hit.tm), "2000-10-10 13:55:36");
}

// A count of epoch seconds is split without the round trip through mktime
// that the local fields of the count would take; across the hours a change
// of offset skips or repeats, the result must still be the round trip's.
TEST_F(LocalTimeTest, EpochCountGivesWhatItsLocalFieldsGive) {
    // 2000-04-02 07:00 and 2000-10-29 06:00 UTC in New York, 2000-03-26
    // 01:00 and 2000-10-29 01:00 UTC in London.
    const std::pair<const char*, int32_t> changes[] = {{"America/New_York", 954658800},
                                                       {"America/New_York", 972799200},
                                                       {"Europe/London", 954032400},
                                                       {"Europe/London", 972781200}};
    for (const auto& change : changes) {
        for (const char* gmt : {"0", "1"}) {
            SCOPED_TRACE(std::string(change.first) + " fixgmt=" + gmt);
            Reset();
            SetGmt(gmt, kLevelForm);
            UseZone(change.first);
            TimeMemo fast;
            TimeMemoReset(&fast);
            for (int32_t v = change.second - 3 * 3600; v <= change.second + 3 * 3600; v += 599) {
                TimeMemo reference;
                TimeMemoReset(&reference);
                time_t value = v;
                struct tm expected;
                ASSERT_NE(localtime_r(&value, &expected), nullptr);
                int32_t expectedTime = 0;
                ASSERT_EQ(ConvertLineTime(&source->settings, &reference, &expected, &expectedTime),
                          1);
                struct tm got;
                int32_t gotTime = 0;
                ASSERT_EQ(ConvertEpochTime(&source->settings, &fast, v, &got, &gotTime), 1);
                EXPECT_EQ(gotTime, expectedTime) << v;
                EXPECT_EQ(TmText(got), TmText(expected)) << v;
                EXPECT_EQ(got.tm_isdst, expected.tm_isdst) << v;
            }
        }
    }
}

}  // namespace tw
