// The time charts, built into the model and written from it: bar widths,
// row labels and the days of the range, captured from the output stream.
#include "report/charts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/page_fixture.h"
#include "analysis/counts.h"
#include "classify/filter.h"
#include "common/civil_day.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "logsource/log_source.h"
#include "report/build_charts.h"
#include "report/report_header.h"
#include "report/report_model.h"

namespace tw {
namespace {

// Builds one time chart from hand-set counters and compares the HTML written for it. A test zeroes
// an AnalysisState, sets some counters and their total, and passes a build function to Chart,
// which builds a section and lets DisplayChart write it. The total and the largest counter play
// separate parts: percentages divide by the total, while bars scale so that the largest counter
// gets 300 pixels. The daily tests also need SetRange, run after the time zone is fixed, to lay
// out the days.
class Charts : public ReportPageTest {
   protected:
    // The chart that build adds to a model of state, as the page writes it.
    std::string Chart(void (*build)(const AnalysisState*, ReportModel*),
                      const AnalysisState* state) {
        ReportModel model{};
        // The build function receives just the state and the model, so the request's date order is
        // put into the header before it runs.
        model.header.dateOrder = DateOrderOf(&req_.logSource);
        build(state, &model);
        // Capturing starts after the build, so the text compared is what DisplayChart writes.
        Capture cap;
        DisplayChart(&req_, &model, &model.sections.at(0));
        return cap.Text();
    }
};

// Gives the expected HTML of one row. The bar stands directly before the count, and a day without
// hits passes an empty bar, since no image is written for zero.
static std::string WeekdayRow(const char* name, const char* share, const char* bar, long count) {
    return std::string("<tr><td align=right>") + name + "</td>\n<td align=center>" + share +
           "</td>\n<td>" + bar + std::to_string(count) + "\n</td></tr>\n";
}

TEST_F(Charts, WeekdayChartScalesBarsToTheBusiestDay) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    // Index 0 is Sunday, so these are Monday and Tuesday. Monday is 30 of 45, or 66.7 percent,
    // shown as 67, and gets the full 300 pixels. Tuesday is 15 of 45, shown as 33 percent, and
    // gets 15 * 300 / 30 = 150.
    state.weekdayCounts[1] = 30;
    state.weekdayCounts[2] = 15;
    // The total is a field of its own and has to match the counters, because nothing here adds
    // them up.
    state.weekdayHits = 45;
    std::string out = Chart(BuildWeekdayChart, &state);
    std::string want =
        "\n<p><a name=\"weekly\"></a><hr noshade><p>\n"
        "<center><table border=1 width=\"80%\" cellspacing=0>\n<tr>\n"
        "<td bgcolor=\"#FFCC99\" align=\"center\"><font size=\"+1\"><b>Hits Per Day of "
        "Week</b></font></td>\n</tr>\n<tr>\n"
        "<td bgcolor=\"#FFCC99\">This report shows how hits to your site are distributed "
        "throughout the week.</td>\n</tr>\n"
        "<tr>\n<td bgcolor=\"#FFFFCC\">\n<table border=0 width=\"100%\">\n"
        "<tr>\n<td align=right><b>Day</b></td>\n<td align=center><b>% of Total</b></td>\n"
        "<td><b>Number of Hits</b></td>\n</tr>\n";
    // Days without hits keep their row, so the table has seven rows whatever the counts.
    want += WeekdayRow("Sunday", "0%", "", 0);
    want += WeekdayRow("Monday", "67%",
                       "<img src=\"/img/red2x5.gif\" height=\"5\" width=\"300\">&nbsp;", 30);
    want += WeekdayRow("Tuesday", "33%",
                       "<img src=\"/img/red2x5.gif\" height=\"5\" width=\"150\">&nbsp;", 15);
    want += WeekdayRow("Wednesday", "0%", "", 0);
    want += WeekdayRow("Thursday", "0%", "", 0);
    want += WeekdayRow("Friday", "0%", "", 0);
    want += WeekdayRow("Saturday", "0%", "", 0);
    want += "</table></td>\n</tr>\n</table></center><p>";
    EXPECT_EQ(out, want);
}

// Bar widths are the exact quotient cut toward zero: 11 of 15 is 220 pixels,
// where a floating-point ratio lands just below and gives 219.
TEST_F(Charts, BarWidthIsTheExactQuotientCutTowardZero) {
    // The other cases work the same way: 41 of 50 is 12300 / 50 = 246 exactly, and 1 of 7 is 300 /
    // 7 = 42.86, cut to 42.
    struct Case {
        int32_t count;
        int32_t largest;
        const char* width;
    } cases[] = {
        {11, 15, "220"}, {41, 50, "246"}, {1, 3, "100"}, {2, 3, "200"}, {1, 7, "42"},
    };
    for (const Case& c : cases) {
        AnalysisState state;
        memset(&state, 0, sizeof state);
        // Sunday carries the largest count and sets the scale; Wednesday carries the count under
        // test.
        state.weekdayCounts[0] = c.largest;
        state.weekdayCounts[3] = c.count;
        state.weekdayHits = c.largest + c.count;
        std::string out = Chart(BuildWeekdayChart, &state);
        // The search is narrowed to Wednesday's row, from its label to its closing tags, so that a
        // bar in another row cannot satisfy the check.
        std::string bar = std::string("<tr><td align=right>Wednesday</td>\n<td align=center>");
        size_t at = out.find(bar);
        ASSERT_NE(at, std::string::npos);
        size_t end = out.find("</td></tr>\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string row = out.substr(at, end - at);
        EXPECT_NE(row.find(std::string("height=\"5\" width=\"") + c.width + "\">&nbsp;" +
                           std::to_string(c.count) + "\n"),
                  std::string::npos)
            << c.count << " of " << c.largest << ": " << row;
    }
}

TEST_F(Charts, ChartWithoutHitsSaysNoItemsFound) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    // With a total of 0 the column heads and all rows give way to one line, so no share of zero
    // hits has to be worked out.
    EXPECT_EQ(Chart(BuildHourlyChart, &state),
              "\n<p><a name=\"hourly\"></a><hr noshade><p>\n"
              "<center><table border=1 width=\"80%\" cellspacing=0>\n<tr>\n"
              "<td bgcolor=\"#CC6666\" align=\"center\"><font size=\"+1\"><b>Hits Per "
              "Hour</b></font></td>\n</tr>\n<tr>\n"
              "<td bgcolor=\"#CC6666\">This report shows how hits to your site are distributed "
              "throughout the day.</td>\n</tr>\n"
              "<tr>\n<td><b><i>No items found</i></b></td>\n</tr>\n</table></center><p>");
}

TEST_F(Charts, HourlyChartLabelsTwelveHourClock) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    // Hour 0 is labelled 12 am and hour 13 is 1 pm. The counts 4 and 1 of 5 give 80 and 20
    // percent, with bars of 300 and 1 * 300 / 4 = 75 pixels.
    state.hourCounts[0] = 4;
    state.hourCounts[13] = 1;
    state.hourlyHits = 5;
    std::string out = Chart(BuildHourlyChart, &state);
    EXPECT_NE(out.find("<td align=right><b>Hour</b></td>"), std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>12&nbsp;am</td>\n<td align=center>80%</td>\n"
                       "<td><img src=\"/img/red2x5.gif\" height=\"5\" width=\"300\">&nbsp;4\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>1&nbsp;pm</td>\n<td align=center>20%</td>\n"
                       "<td><img src=\"/img/red2x5.gif\" height=\"5\" width=\"75\">&nbsp;1\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>12&nbsp;pm</td>\n<td align=center>0%</td>\n<td>0\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr><td align=right>11&nbsp;pm</td>"), std::string::npos);
    // Counts the openings of rows. Each search starts one past the last match, so the loop moves
    // on and ends when nothing more is found.
    size_t rows = 0;
    for (size_t at = out.find("<tr><td align=right>"); at != std::string::npos;
         at = out.find("<tr><td align=right>", at + 1))
        rows++;
    EXPECT_EQ(rows, 24u);
}

// Sets up the daily chart's range the way the driver does, with one counter
// per day of it in *days.
static void SetRange(AnalysisState* state, std::vector<int32_t>* days, int sy, int sm, int sd,
                     int ey, int em, int ed) {
    // struct tm counts years from 1900 and months from 0, hence the subtractions.
    struct tm start = {};
    start.tm_year = sy - 1900;
    start.tm_mon = sm - 1;
    start.tm_mday = sd;
    // A value of -1 lets mktime work out whether daylight saving time applies on that day.
    start.tm_isdst = -1;
    state->startTime = static_cast<int32_t>(mktime(&start));
    // The copy is made after mktime, which also fills in the weekday and the day of the year.
    state->startDate = start;
    struct tm end = {};
    end.tm_year = ey - 1900;
    end.tm_mon = em - 1;
    end.tm_mday = ed;
    // The range ends at the last second of its final day, so that day belongs to it.
    end.tm_hour = 23;
    end.tm_min = 59;
    end.tm_sec = 59;
    end.tm_isdst = -1;
    state->endTime = static_cast<int32_t>(mktime(&end));
    state->firstDay = static_cast<int32_t>(DayNumberOf(start));
    // Both end days count, hence the 1: December 30 to January 2 is a difference of 3 and needs 4
    // counters.
    days->assign(static_cast<size_t>(DayNumberOf(end) - state->firstDay + 1), 0);
    // The state borrows the vector's storage. The vector must outlive the chart's build and must
    // not be resized before it, though its elements may still be set.
    state->dayCounts = days->data();
    state->dayCountsLen = static_cast<int32_t>(days->size());
}

TEST_F(Charts, DailyChartCrossesTheYearEnd) {
    // mktime depends on the local time zone, so UTC is set before SetRange turns the dates into
    // times.
    setenv("TZ", "UTC", 1);
    tzset();
    AnalysisState state;
    memset(&state, 0, sizeof state);
    std::vector<int32_t> days;
    SetRange(&state, &days, 2000, 12, 30, 2001, 1, 2);
    ASSERT_EQ(days.size(), 4u);
    days[0] = 3;  // December 30 of a leap year
    days[1] = 1;
    days[2] = 2;
    state.dailyHits = 6;
    std::string out = Chart(BuildDailyChart, &state);
    // The shares of 6 hits are 50, 16.7 shown as 17, and 33 percent; the largest count, 3, gives
    // bars of 300, 100 and 200 pixels. The bars for Saturday and Sunday are blue and Monday's is
    // red. January 2 has no hits but keeps its row.
    std::string rows =
        "<tr><td align=\"right\"><font size=\"-1\">Sat</font>&nbsp;12/30</td>\n"
        "<td align=center>50%</td>\n"
        "<td><img src=\"/img/blue2x5.gif\" height=\"5\" width=\"300\">&nbsp;3\n</td></tr>\n"
        "<tr><td align=\"right\"><font size=\"-1\">Sun</font>&nbsp;12/31</td>\n"
        "<td align=center>17%</td>\n"
        "<td><img src=\"/img/blue2x5.gif\" height=\"5\" width=\"100\">&nbsp;1\n</td></tr>\n"
        "<tr><td align=\"right\"><font size=\"-1\">Mon</font>&nbsp;1/1</td>\n"
        "<td align=center>33%</td>\n"
        "<td><img src=\"/img/red2x5.gif\" height=\"5\" width=\"200\">&nbsp;2\n</td></tr>\n"
        "<tr><td align=\"right\"><font size=\"-1\">Tue</font>&nbsp;1/2</td>\n"
        "<td align=center>0%</td>\n<td>0\n</td></tr>\n"
        "</table></td>\n</tr>\n</table></center><p>";
    // The subtraction below is unsigned, so an output shorter than the expected rows has to stop
    // the test first.
    ASSERT_GE(out.size(), rows.size());
    EXPECT_EQ(out.substr(out.size() - rows.size()), rows);
    EXPECT_NE(out.find("<td bgcolor=\"#CC9966\">This report shows how many hits your site "
                       "received on each day.</td>\n"),
              std::string::npos);
}

TEST_F(Charts, DailyChartOfOneDayAndDayFirstLabels) {
    setenv("TZ", "UTC", 1);
    tzset();
    // The order must be set before Chart, which copies it into the header. March 5 is then
    // labelled 5/3.
    SetDateOrder(&req_.logSource, "DMY", kLevelAccount);
    AnalysisState state;
    memset(&state, 0, sizeof state);
    std::vector<int32_t> days;
    SetRange(&state, &days, 2001, 3, 5, 2001, 3, 5);
    ASSERT_EQ(days.size(), 1u);
    days[0] = 9;
    state.dailyHits = 9;
    std::string out = Chart(BuildDailyChart, &state);
    EXPECT_NE(out.find("<tr><td align=\"right\"><font size=\"-1\">Mon</font>&nbsp;5/3</td>\n"
                       "<td align=center>100%</td>\n"),
              std::string::npos);
    size_t rows = 0;
    for (size_t at = out.find("<tr><td align=\"right\">"); at != std::string::npos;
         at = out.find("<tr><td align=\"right\">", at + 1))
        rows++;
    EXPECT_EQ(rows, 1u);
}

}  // namespace
}  // namespace tw
