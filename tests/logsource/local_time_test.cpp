// The GMT correction of a hit's time: a stamp's own offset from UTC, and
// today's rule for a stamp without one.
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

}  // namespace tw
