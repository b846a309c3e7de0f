// Number formatting, summary sentences, navigation bar and time charts of the
// report, captured from the output stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/logs.h"
#include "capture.h"
#include "classify/browser.h"
#include "classify/filter.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "didudaze/didudaze.h"

namespace tw {
namespace {

// GoogleTest builds a new fixture object for each test, but the state behind these functions is
// global: PrintMbGbSuffix or DisplayHourlyChart write to a shared output stream, and the brand
// counters and date order outlive a test. SetUp therefore resets that state by hand, and Capture
// collects what is written while it is in scope.
class ReportFormat : public ::testing::Test {
   protected:
    void SetUp() override {
        ResetAnalysis();
        DidudAze_Reset();
        RequestFiltersReset();
        // Zeroing leaves the section flags off and the text fields empty. JumpBarNeedsTwoSections
        // counts on this for its first check, and the header test counts on it for the user row
        // that must not appear.
        memset(&req_, 0, sizeof req_);
        // The image directory ends up in the bar images, as in "/img/red2x5.gif", so the expected
        // chart texts depend on this value.
        CopyText(req_.tallywhirlPath, "/img");
    }
    // The date order chosen through DidudAze_SetDateFormat is not part of the fixture, so the
    // reset runs after the test as well as before it. The request filters are reset in SetUp
    // alone.
    void TearDown() override {
        ResetAnalysis();
        DidudAze_Reset();
    }
    ReportRequest req_;
};

// FormatWithCommas has two sources for its number. A nonzero count is printed as an unsigned
// 32-bit value, so -1 gives 4,294,967,295. With a count of 0 the number is billions *
// 1,000,000,000 + units, and units must be padded to nine digits: 1 and 5 give 1,000,000,005, not
// 15.
TEST_F(ReportFormat, FormatWithCommasGroupsDigitsByThree) {
    struct Case {
        const char* label;
        int32_t count;
        uint32_t billions;
        uint32_t units;
        const char* want;
    } cases[] = {
        {"seven digits", 1234567, 0, 0, "1,234,567"},
        {"three digits", 999, 0, 0, "999"},
        {"four digits", 1000, 0, 0, "1,000"},
        {"one digit", 7, 0, 0, "7"},
        {"count wins over the big number", 12, 3, 4, "12"},
        {"zero everywhere", 0, 0, 0, "0"},
        {"units only", 0, 0, 123456789, "123,456,789"},
        {"billions pad the units to nine digits", 0, 1, 5, "1,000,000,005"},
        {"count is unsigned", -1, 0, 0, "4,294,967,295"},
        {"largest big number", 0, 4294967295u, 999999999u, "4,294,967,295,999,999,999"},
    };
    for (const Case& c : cases) {
        char out[kCommasSize];
        // The buffer starts full of 'x', so a missing terminator would leave stray characters
        // after the digits and fail the string comparison instead of passing by luck on zeroed
        // memory.
        memset(out, 'x', sizeof out);
        FormatWithCommas(out, c.count, c.billions, c.units);
        EXPECT_STREQ(out, c.want) << c.label;
    }
}

// The size is split as billions * 10^9 + units, while the suffix uses binary units. It starts at
// 524,288 bytes, half of 1,048,576, and changes to GB at 1,073,741,824, which is billions 1 and
// units 73,741,824. One byte less is still MB and rounds up to 1024.0. A billion bytes divided by
// 1,048,576 is 953.67, printed as 953.7.
TEST_F(ReportFormat, PrintMbGbSuffixByThresholds) {
    struct Case {
        const char* label;
        uint32_t billions;
        uint32_t units;
        const char* want;
    } cases[] = {
        {"below half a megabyte", 0, 524287, ""},
        {"half a megabyte", 0, 524288, " (0.5 MB)"},
        {"a billion bytes", 1, 0, " (953.7 MB)"},
        {"just below a gigabyte", 0, 1073741823, " (1024.0 MB)"},
        {"a gigabyte", 1, 73741824, " (1.0 GB)"},
        {"big", 5, 0, " (4.7 GB)"},
    };
    for (const Case& c : cases) {
        // A new Capture per case keeps the texts apart; with a shared one, later cases would also
        // contain the earlier suffixes.
        Capture cap;
        PrintMbGbSuffix(c.billions, c.units);
        EXPECT_EQ(cap.Text(), c.want) << c.label;
    }
}

// Colour and column span are fixed here, so this head fits calls that pass "#FFDD00" and a noun
// that spans two columns. The phrases and browsers tests spell out their own row.
static const char kSummaryHead[] =
    "<tr>\n<td bgcolor=\"#FFDD00\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
    "<td colspan=2 bgcolor=\"#FFDD00\">";
static const char kSummaryTail[] = "</td>\n</tr>\n";

// The arguments work together. With percent 0, top is a number of entries, and reaching distinct
// gives "All are shown". With percent 1, top is a percentage, and 25% of 4 entries is still a
// partial list; 100 shows all. A top of 0 sets no limit, greater adds "at least N requests" from 2
// upwards, and -1 for both leaves the bare count.
TEST_F(ReportFormat, SummarySentences) {
    struct Case {
        const char* label;
        int32_t distinct, top, percent, greater;
        // The noun goes into the sentence unchanged. " bad URLs" brings its own leading space,
        // which is why the expected text has two spaces before "bad".
        const char* noun;
        const char* body;
    } cases[] = {
        {"top 10 of 25", 25, 10, 0, 0, "URLs",
         "This report shows the top 10 URLs requested.<br>\n<b>25</b> distinct URLs were found."},
        {"top 10 of 4 shows all", 4, 10, 0, 0, "URLs",
         "<b>4</b> distinct URLs were found.  All are shown in the report."},
        {"top equal to the count shows all", 10, 10, 0, 0, "URLs",
         "<b>10</b> distinct URLs were found.  All are shown in the report."},
        {"top 0 with greater 5", 30, 0, 0, 5, "URLs",
         "This report shows all URLs with at least 5 requests.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"top 0 greater 1 shows all", 30, 0, 0, 1, "URLs",
         "<b>30</b> distinct URLs were found.  All are shown in the report."},
        {"top 25 percent", 30, 25, 1, 0, "URLs",
         "This report shows the top 25% of URLs requested.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"percent of a short list is not all", 4, 25, 1, 0, "URLs",
         "This report shows the top 25% of URLs requested.<br>\n"
         "<b>4</b> distinct URLs were found."},
        {"100 percent shows all", 30, 100, 1, 0, "URLs",
         "<b>30</b> distinct URLs were found.  All are shown in the report."},
        {"count only", 30, -1, 0, -1, "URLs", "<b>30</b> distinct URLs were found."},
        {"top with greater", 30, 10, 0, 3, "URLs",
         "This report shows the top 10 URLs with at least 3 requests.<br>\n"
         "<b>30</b> distinct URLs were found."},
        {"bad URLs carry two spaces", 12, 10, 0, 0, " bad URLs",
         "This report shows the top 10  bad URLs requested.<br>\n"
         "<b>12</b> distinct  bad URLs were found."},
    };
    for (const Case& c : cases) {
        Capture cap;
        ReportSummary(c.distinct, c.top, c.percent, c.greater, "#FFDD00", c.noun);
        // The whole row is compared, so an extra sentence or a lost closing tag fails as well as a
        // wrong number.
        EXPECT_EQ(cap.Text(), std::string(kSummaryHead) + c.body + kSummaryTail) << c.label;
    }
}

// A distinct count of 0 suppresses the row itself, not just the sentence, although top is 10 here.
TEST_F(ReportFormat, SummaryOfAnEmptyListWritesNothing) {
    Capture cap;
    ReportSummary(0, 10, 0, 0, "#FFDD00", "URLs");
    EXPECT_EQ(cap.Text(), "");
}

// The noun also decides the layout: "phrases" gives colspan=1 where the other nouns tested give 2.
// The colour argument must reach both cells.
TEST_F(ReportFormat, SummaryOfPhrasesSpansOneColumn) {
    Capture cap;
    ReportSummary(3, 10, 0, 0, "#40C080", "phrases");
    EXPECT_EQ(cap.Text(),
              "<tr>\n<td bgcolor=\"#40C080\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
              "<td colspan=1 bgcolor=\"#40C080\"><b>3</b> distinct phrases were found.  All are "
              "shown in the report.</td>\n</tr>\n");
}

// The noun "browsers" makes ReportSummary add two brand lines inside the same cell. The shares are
// brand count over browser hits: 2 of 3 is 66.7%, shown as 67%, and 991 of 1000 is 99%. A share
// under one percent shows as 0% instead of being rounded up, so 9 of 1000 gives 0%. Zero hits must
// give 0% as well, without a division by zero.
TEST_F(ReportFormat, BrowserSummaryAddsTheBrandShares) {
    struct Case {
        const char* label;
        int32_t hits, nav, msie;
        const char* navText;
        const char* msieText;
    } cases[] = {
        {"two thirds and a third", 3, 2, 1, "<b>2</b> of the requests (<b>67%</b>)",
         "<b>1</b> of the requests (<b>33%</b>)"},
        {"below one percent is 0", 1000, 9, 991, "<b>9</b> of the requests (<b>0%</b>)",
         "<b>991</b> of the requests (<b>99%</b>)"},
        {"no browser hits", 0, 0, 0, "<b>0</b> of the requests (<b>0%</b>)",
         "<b>0</b> of the requests (<b>0%</b>)"},
    };
    for (const Case& c : cases) {
        RequestFiltersReset();
        // SetUp runs once for the whole table, so the brand counters are cleared per case. Without
        // this the second case would start with the 2 and 1 counted by the first.
        BrowserBrandsReset();
        // Both agent strings begin with "Mozilla", so the brand has to be told from the rest: the
        // one with "compatible; MSIE" must count for Internet Explorer and not for Netscape.
        for (int i = 0; i < c.nav; i++) CountBrowserBrands("Mozilla/4.7 [en] (X11; I; Linux)");
        for (int i = 0; i < c.msie; i++)
            CountBrowserBrands("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)");
        // The divisor is set directly and does not come from the brand calls above.
        SetBrowserHits(c.hits);
        Capture cap;
        ReportSummary(2, 10, 0, 0, "#00A0A0", "browsers");
        std::string want =
            "<tr>\n<td bgcolor=\"#00A0A0\" align=\"center\" width=\"10%\"><b>Summary:</b></td>\n"
            "<td colspan=2 bgcolor=\"#00A0A0\"><b>2</b> distinct browsers were found.  All are "
            "shown in the report.<br>\n" +
            std::string(c.navText) +
            " were from versions of Netscape Navigator-brand browsers.<br>\n" + c.msieText +
            " were from versions of Microsoft Internet Explorer.</td>\n</tr>\n";
        EXPECT_EQ(cap.Text(), want) << c.label;
    }
}

// A bar with a single link would lead nowhere, so nothing is written until two sections are on.
// The request is shared by the three blocks and the flags add up: none, then one, then two, then
// four.
TEST_F(ReportFormat, JumpBarNeedsTwoSections) {
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(), "") << "nothing on";
    }
    req_.requests.enabled = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(), "") << "one section";
    }
    // The byte \x95 is a bullet in Windows-1252. It stands between links, so two sections give one
    // bullet. The URLs link is followed by a space, where the other links end in a newline.
    req_.hitsPerHour = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(cap.Text(),
                  "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
                  "\x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
    // These two are switched on after the hourly section, yet their links come before it: the
    // order of the bar is fixed and does not follow the order of enabling.
    req_.search.enabled = 1;
    req_.domainTypes.enabled = 1;
    {
        Capture cap;
        OutputJumpBar(&req_);
        EXPECT_EQ(
            cap.Text(),
            "<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b><a href=\"#urls\">URLs</a>  "
            "\x95 <a href=\"#search\">Search Phrases</a>\n \x95 <a href=\"#networks\">Domain "
            "Types</a>\n \x95 <a href=\"#hourly\">Hits Per Hour</a>\n</b></font></center><p>");
    }
}

// Builds one expected row. For a day without hits pass an empty bar, because the chart then writes
// the bare number with no image in front of it.
static std::string WeekdayRow(const char* name, const char* share, const char* bar, long count) {
    return std::string("<tr><td align=right>") + name + "</td>\n<td align=center>" + share +
           "</td>\n<td>" + bar + std::to_string(count) + "\n</td></tr>\n";
}

// Two different scales are at work. The percentage is the share of weekdayHits, so 30 of 45 is
// 67%, while the bar is relative to the busiest day: 30 gets the full 300 pixels and 15 gets 150.
TEST_F(ReportFormat, WeekdayChartScalesBarsToTheBusiestDay) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    // Index 0 is Sunday, so 1 and 2 are Monday and Tuesday.
    state.weekdayCounts[1] = 30;
    state.weekdayCounts[2] = 15;
    // The total is a separate field that the chart does not have to sum up; the test keeps it
    // equal to 30 + 15.
    state.weekdayHits = 45;
    Capture cap;
    DisplayWeekdayChart(&req_, &state);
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
    // Days with no hits still get a row, so the chart has seven rows whatever the counts are.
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
    EXPECT_EQ(cap.Text(), want);
}

// Bar widths are the exact quotient cut toward zero: 11 of 15 is 220 pixels,
// where a floating-point ratio lands just below and gives 219.
TEST_F(ReportFormat, BarWidthIsTheExactQuotientCutTowardZero) {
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
        // Sunday holds the largest count and so sets the scale, which leaves Wednesday, at index
        // 3, as the bar being measured. For 1 of 7 the width is 300 / 7 = 42.86, cut to 42.
        state.weekdayCounts[0] = c.largest;
        state.weekdayCounts[3] = c.count;
        state.weekdayHits = c.largest + c.count;
        Capture cap;
        DisplayWeekdayChart(&req_, &state);
        // The search text stops before the percentage, which differs from case to case.
        std::string bar = std::string("<tr><td align=right>Wednesday</td>\n<td align=center>");
        std::string out = cap.Text();
        size_t at = out.find(bar);
        // This must be an ASSERT: going on with npos would make the substr call below throw.
        ASSERT_NE(at, std::string::npos);
        size_t end = out.find("</td></tr>\n", at);
        ASSERT_NE(end, std::string::npos);
        // Cutting out Wednesday's row keeps a width in Sunday's row from satisfying the check.
        std::string row = out.substr(at, end - at);
        EXPECT_NE(row.find(std::string("height=\"5\" width=\"") + c.width + "\">&nbsp;" +
                           std::to_string(c.count) + "\n"),
                  std::string::npos)
            << c.count << " of " << c.largest << ": " << row;
    }
}

// With hourlyHits at 0 the heading and description are still written, but a single "No items
// found" row takes the place of the 24 hours. The full comparison also shows that no inner table
// is opened.
TEST_F(ReportFormat, ChartWithoutHitsSaysNoItemsFound) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    Capture cap;
    DisplayHourlyChart(&req_, &state);
    EXPECT_EQ(cap.Text(),
              "\n<p><a name=\"hourly\"></a><hr noshade><p>\n"
              "<center><table border=1 width=\"80%\" cellspacing=0>\n<tr>\n"
              "<td bgcolor=\"#CC6666\" align=\"center\"><font size=\"+1\"><b>Hits Per "
              "Hour</b></font></td>\n</tr>\n<tr>\n"
              "<td bgcolor=\"#CC6666\">This report shows how hits to your site are distributed "
              "throughout the day.</td>\n</tr>\n"
              "<tr>\n<td><b><i>No items found</i></b></td>\n</tr>\n</table></center><p>");
}

// Hour 0 must read 12 am and hour 12 must read 12 pm; a plain remainder by 12 would print 0 for
// both. Of 5 hits, 4 give 80% and the full 300 pixels, and 1 gives 20% and 300 * 1 / 4 = 75
// pixels.
TEST_F(ReportFormat, HourlyChartLabelsTwelveHourClock) {
    AnalysisState state;
    memset(&state, 0, sizeof state);
    state.hourCounts[0] = 4;
    state.hourCounts[13] = 1;
    state.hourlyHits = 5;
    Capture cap;
    DisplayHourlyChart(&req_, &state);
    std::string out = cap.Text();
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
    size_t rows = 0;
    // The search moves on by one character after a hit, so each row is counted once. The total of
    // 24 confirms that hours without hits are listed too.
    for (size_t at = out.find("<tr><td align=right>"); at != std::string::npos;
         at = out.find("<tr><td align=right>", at + 1))
        rows++;
    EXPECT_EQ(rows, 24u);
}

// Sets up the daily chart's range the way the driver does.
static void SetRange(AnalysisState* state, int sy, int sm, int sd, int ey, int em, int ed) {
    struct tm start = {};
    // struct tm counts years from 1900 and months from 0, so December 2000 is stored as 100 and
    // 11.
    start.tm_year = sy - 1900;
    start.tm_mon = sm - 1;
    start.tm_mday = sd;
    start.tm_isdst = -1;
    state->startTime = static_cast<int32_t>(mktime(&start));
    // The copy comes after mktime because that call also fills in the day of the week and the day
    // of the year; copied earlier, both would still be 0.
    state->startDate = start;
    struct tm end = {};
    end.tm_year = ey - 1900;
    end.tm_mon = em - 1;
    end.tm_mday = ed;
    // Ending at the last second makes a range with equal dates cover one full day instead of no
    // time at all.
    end.tm_hour = 23;
    end.tm_min = 59;
    end.tm_sec = 59;
    end.tm_isdst = -1;
    state->endTime = static_cast<int32_t>(mktime(&end));
}

// dayCounts is indexed by day of the year from 0, so a range over New Year has to go from 365 back
// to 0. 2000 is a leap year, which puts December 31 at index 365. Shares are taken of 6 hits: 50%,
// 17%, 33% and 0%. Bars are relative to the 3 hits of December 30: 300, 100 and 200 pixels.
TEST_F(ReportFormat, DailyChartCrossesTheYearEnd) {
    // A fixed zone makes the start and end times, and the dates derived from them, the same on
    // whatever machine runs the test.
    setenv("TZ", "UTC", 1);
    tzset();
    AnalysisState state;
    memset(&state, 0, sizeof state);
    SetRange(&state, 2000, 12, 30, 2001, 1, 2);
    state.dayCounts[364] = 3;  // December 30 of a leap year
    state.dayCounts[365] = 1;
    state.dayCounts[0] = 2;
    state.dayCounts[1] = 0;
    state.dailyHits = 6;
    Capture cap;
    DisplayDailyChart(&req_, &state);
    std::string out = cap.Text();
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
    // Without this guard the unsigned subtraction below would wrap around when the output is
    // shorter than the expected rows.
    ASSERT_GE(out.size(), rows.size());
    // The rows are compared with the end of the output, closing tags included, so no further day
    // can follow January 2.
    EXPECT_EQ(out.substr(out.size() - rows.size()), rows);
    EXPECT_NE(out.find("<td bgcolor=\"#CC9966\">This report shows how many hits your site "
                       "received on each day.</td>\n"),
              std::string::npos);
}

// The smallest range: start and end on the same date must give exactly one row. The day-first
// order turns March 5 into 5/3, without the leading zeros that the header's date range has.
TEST_F(ReportFormat, DailyChartOfOneDayAndDayFirstLabels) {
    setenv("TZ", "UTC", 1);
    tzset();
    DidudAze_SetDateFormat("DMY", kLevelAccount);
    AnalysisState state;
    memset(&state, 0, sizeof state);
    SetRange(&state, 2001, 3, 5, 2001, 3, 5);
    // January and February of 2001 have 31 + 28 = 59 days, so March 5 is index 59 + 4 = 63.
    state.dayCounts[63] = 9;  // March 5 of a common year
    state.dailyHits = 9;
    Capture cap;
    DisplayDailyChart(&req_, &state);
    std::string out = cap.Text();
    EXPECT_NE(out.find("<tr><td align=\"right\"><font size=\"-1\">Mon</font>&nbsp;5/3</td>\n"
                       "<td align=center>100%</td>\n"),
              std::string::npos);
    size_t rows = 0;
    // The daily rows quote the align attribute, unlike the hourly and weekday rows, so the search
    // text differs from the one used for the hourly chart.
    for (size_t at = out.find("<tr><td align=\"right\">"); at != std::string::npos;
         at = out.find("<tr><td align=\"right\">", at + 1))
        rows++;
    EXPECT_EQ(rows, 1u);
}

// The three letters give the order of month, day and year in both dates of the range. Separators
// and zero padding stay the same, so January 15, 1999 reads 1999/15/01 under "YDM".
TEST_F(ReportFormat, HeaderRangeFollowsTheDateOrder) {
    struct Case {
        const char* order;
        const char* range;
    } cases[] = {
        {"MDY", "01/15/1999 - 02/28/2000"}, {"YMD", "1999/01/15 - 2000/02/28"},
        {"DYM", "15/1999/01 - 28/2000/02"}, {"DMY", "15/01/1999 - 28/02/2000"},
        {"MYD", "01/1999/15 - 02/2000/28"}, {"YDM", "1999/15/01 - 2000/28/02"},
    };
    // The request stores dates as month, day and year without separators, whatever order is chosen
    // for display. The header has to cut the pieces apart before it can reorder them.
    CopyText(req_.dateStart, "01151999");
    CopyText(req_.dateEnd, "02282000");
    for (const Case& c : cases) {
        // Later calls at the same level replace the earlier order, so no reset is needed between
        // the cases.
        DidudAze_SetDateFormat(c.order, kLevelAccount);
        Capture cap;
        DisplayHeader(&req_, 0, SuperLong{0, 0});
        std::string want = std::string(
                               "<td width=\"50%\"><b>Date Range Analyzed:</b></td>"
                               "<td width=\"50%\">") +
                           c.range + "</td>\n";
        EXPECT_NE(cap.Text().find(want), std::string::npos) << c.order;
    }
}

// Texts from the request are written with <, >, &, and both kinds of quotes turned into entities.
// The extra header is meant to be markup and goes out unchanged.
TEST_F(ReportFormat, HeaderEscapesRequestTextsButNotTheExtraHeader) {
    CopyText(req_.title, "Joe's <b>site</b>");
    CopyText(req_.homeUrl, "http://x.example/?a=1&b=2");
    CopyText(req_.findPath, "/<script>");
    CopyText(req_.authRealm, "r&d");
    CopyText(req_.filterDomains, "\"evil\"");
    static char extra[] = "<b>Welcome</b>";
    // The request holds a pointer here, whereas the fields above are filled by CopyText, so the
    // array has to stay alive until DisplayHeader has run.
    req_.extraHeader = extra;
    Capture cap;
    DisplayHeader(&req_, 0, SuperLong{0, 0});
    std::string out = cap.Text();
    // Position 0 means that the extra header comes before everything else the function writes.
    EXPECT_EQ(out.find("<!-- Begin extra header -->\n<b>Welcome</b>\n<!-- End extra header -->\n"),
              0u);
    EXPECT_NE(out.find("<font color=\"#000000\" size=\"+2\">Joe&#39;s &lt;b&gt;site&lt;/b&gt;"
                       "</font><br>\n"),
              std::string::npos);
    EXPECT_NE(out.find("size=\"+1\">http://x.example/?a=1&amp;b=2</font></td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>URL Analyzed:</b></td><td width=\"50%\">/&lt;script&gt;</td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr>\n<td width=\"50%\"><b>For Authenticated Realm:</b></td>"
                       "<td width=\"50%\">r&amp;d</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>Ignore Requests from Domains:</b></td><td width=\"50%\">"
                       "&quot;evil&quot;</td></tr>\n"),
              std::string::npos);
    // The user name was left empty by the memset in SetUp, and an empty field must drop its row
    // rather than show a label with no value.
    EXPECT_EQ(out.find("For Authenticated User"), std::string::npos);
    // This looks through the whole output, in case the path is written raw somewhere besides the
    // cell checked above.
    EXPECT_EQ(out.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace tw
