// Guessing the time of a line without knowing its dialect.
#include "fixture.h"

namespace tw {
namespace {

// Checks the rough reading of a line's time that is made without a dialect: Guess hands one line
// with its length to LogSourceGuessLineTime, and the single test runs it over a table of
// differently shaped lines. The result is epoch seconds, 0 when the line names no date, and -1
// when a date is there but does not convert. The offset in a stamp is not applied, so 13:55:36
// -0700 is expected as 13:55:36 local time.
class GuessTest : public LogSourceTest {
   protected:
    int32_t Guess(const std::string& line) {
        return LogSourceGuessLineTime(source, line.data(), line.size());
    }
};

TEST_F(GuessTest, ShapesOfEveryDialect) {
    struct Case {
        const char* label;
        const char* order;
        std::string line;
        // An epoch count from 1904 is 2082844800 larger than one from 1970, so 3057844800 becomes
        // 975000000.
        int32_t expected;
    } cases[] = {
        {"clf stamp", nullptr, "1.2.3.4 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1",
         LocalTime(2000, 10, 10, 13, 55, 36)},
        {"epoch first field", nullptr, "975000000 host /x", 975000000},
        {"epoch of today", nullptr, "1700000000 host /x", 1700000000},
        {"epoch counted from 1904", nullptr, "3057844800 host", 975000000},
        {"small number passed over", nullptr, "12345 host /x", 0},
        {"iis commas", nullptr,
         "10.0.0.1, -, 10/10/00, 13:55:36, W3SVC1, S, 10.0.0.2, 1, 1, 1, 200, 0, GET, /x, -, -, a",
         LocalTime(2000, 10, 10, 13, 55, 36)},
        {"w3c year first", nullptr, "2000-10-10 13:55:36 10.0.0.1 GET /x 200",
         LocalTime(2000, 10, 10, 13, 55, 36)},
        {"year first, YDM", nullptr, "2000-25-10 h", LocalTime(2000, 10, 25)},
        {"latest time kept", nullptr, "10:00:00 09:00:00 2000-10-10", LocalTime(2000, 10, 10, 10)},
        {"time alone", nullptr, "13:55:36 host /x", 0},
        {"rfc date in a tab field, then a time", nullptr, "Tue, 10 Oct 2000\t13:55:36\thost",
         LocalTime(2000, 10, 10, 13, 55, 36)},
        {"numeric date and time in one field", "DMY", "10/11/99 01:02:03\thost",
         LocalTime(1999, 11, 10, 1, 2, 3)},
        {"equal separators make a date", nullptr, "10-10-10 x", LocalTime(2010, 10, 10)},
        {"date that does not convert", nullptr, "[10/Oct/1800:00:00:00 -0700]", -1},
        {"nothing at all", nullptr, "", 0},
    };
    for (const Case& c : cases) {
        Reset();
        UseZone("EST5");
        // 10/11/99 is 10 November only under DMY.
        if (c.order != nullptr) SetOrder(c.order, kLevelForm);
        EXPECT_EQ(Guess(c.line), c.expected) << c.label;
    }
}

}  // namespace
}  // namespace tw
