// A log's first and last dates are those the hit parser reads from the
// dialect's date field, whatever other fields of its lines hold.
#include <algorithm>
#include <string>
#include <vector>

#include "../support/files.h"
#include "fixture.h"

namespace tw {
namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += text;
    return out;
}

class LogDatesTest : public LogFolderTest {
   protected:
    LogDatesTest() : LogFolderTest("tw_dates", "*.log") {}
    // The first and last dates listed for the one log, for October 2000.
    std::pair<int32_t, int32_t> Dates() {
        LogSourceUninit(source);
        Init(&req, LocalTime(2000, 10, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        const LogSummaryItem* item = LogSourceLogList(source);
        if (item == nullptr) return {0, 0};
        return {item->firstTime, item->lastTime};
    }
    std::string P(const std::string& name) { return dir + "/" + name; }
};

TEST_F(LogDatesTest, DatesComeFromTheDateFieldOnly) {
    struct Case {
        const char* label;
        std::string text;
        int firstDay;
        int lastDay;
    };
    // Dates a visitor can plant that no bound refuses: inside the run's
    // past and within a day of the log's own.
    const std::string forwardedFirst =
        "[01/Oct/2000:00:00:00 -0500], 203.0.113.5 - - [02/Oct/2000:01:00:00 -0500] "
        "\"GET /f HTTP/1.0\" 200 5\n";
    const std::string forwardedLast =
        "[20/Oct/2000:00:00:00 -0500], 203.0.113.5 - - [06/Oct/2000:01:00:00 -0500] "
        "\"GET /l HTTP/1.0\" 200 5\n";
    const Case cases[] = {
        {"forwarded-for lists holding dates", forwardedFirst + ClfLine(4, 1, "/a") + forwardedLast,
         2, 6},
        {"a W3C query that reads as a date",
         "#Fields: date time cs-uri-stem cs-uri-query\n"
         "2000-10-02 01:00:00 /a 2000-10-20\n"
         "2000-10-05 01:00:00 /b 2000-10-01\n",
         2, 5},
        {"a field list changed before the last line",
         "#Fields: date time cs-uri-stem\n2000-10-02 01:00:00 /a\n"
         "#Fields: cs-uri-stem date time\n/b 2000-10-06 01:00:00\n",
         2, 6},
        {"a field list changed before a long tail",
         "#Fields: date time cs-uri-stem\n2000-10-02 01:00:00 /a\n"
         "#Fields: cs-uri-stem date time\n" +
             Repeat("/b 2000-10-04 01:00:00\n", 200) + "/b 2000-10-06 01:00:00\n",
         2, 6},
        // The parser reads no hit under a field list without a date, and
        // neither does the dating.
        {"a field list without a date", "#Fields: cs-uri-stem\n" + ClfLine(3, 1, "/a"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(P("access.log"), c.text);
        const int32_t first = c.firstDay == 0 ? 0 : LocalTime(2000, 10, c.firstDay, 1);
        const int32_t last = c.lastDay == 0 ? 0 : LocalTime(2000, 10, c.lastDay, 1);
        EXPECT_EQ(Dates(), std::make_pair(first, last));
    }
}

// With the GMT correction a stamp's own offset names the instant, for the
// log's dates as for its hits: a log of stamps five hours behind UTC whose
// only line falls on the next UTC day is a log of that day.
TEST_F(LogDatesTest, GmtCorrectionUsesTheStampsOffset) {
    UseZone("UTC0");
    SetGmt("1", kLevelConfig);
    WriteFile(P("access.log"), ClfLine(2, 22, "/late"));
    Init(&req, LocalTime(2000, 10, 3), LocalTime(2000, 10, 3, 23, 59, 59));
    std::vector<int32_t> times;
    HitRecord hit;
    while (LogSourceNextLogFile(source)) {
        while (LogSourceParseNextLine(source, &hit)) times.push_back(hit.time);
    }
    LogSourceNextLogFileDone(source);
    EXPECT_EQ(times, std::vector<int32_t>{LocalTime(2000, 10, 3, 3)});
}

}  // namespace
}  // namespace tw
