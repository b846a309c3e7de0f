// The three time charts: hits per day of the range, per day of the week and
// per hour of the day, each a bar per row scaled to the largest.
#include "report/charts.h"

#include <cstdint>
#include <ctime>

#include "common/civil_day.h"
#include "common/output.h"
#include "logsource/settings.h"
#include "report/section_frame.h"

namespace tw {

static constexpr int kBarWidth = 300;

static const char* const kWeekdayNames[kDaysInWeek] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
static const char* const kWeekdayShort[kDaysInWeek] = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// What a chart's rows stand for.
enum class ChartKind { Daily, Weekday, Hourly };

// The fixed texts of one time chart.
struct ChartSection {
    const char* anchor;
    const char* color;
    const char* title;
    const char* description;
};

static const ChartSection kDailyChart = {
    "daily", "#CC9966", "Daily Totals",
    "This report shows how many hits your site received on each day."};
static const ChartSection kWeekdayChart = {
    "weekly", "#FFCC99", "Hits Per Day of Week",
    "This report shows how hits to your site are distributed throughout the week."};
static const ChartSection kHourlyChart = {
    "hourly", "#CC6666", "Hits Per Hour",
    "This report shows how hits to your site are distributed throughout the day."};

static void WriteChart(const ReportRequest* req, const ChartSection* chart, const int32_t* counts,
                       int rows, int32_t total, ChartKind kind, const AnalysisState* state);
static void WriteDailyRows(const ReportRequest* req, const int32_t* counts, int rows, int32_t total,
                           int32_t largest, const AnalysisState* state);
static void WriteWeekdayRows(const ReportRequest* req, const int32_t* counts, int32_t total,
                             int32_t largest);
static void WriteHourlyRows(const ReportRequest* req, const int32_t* counts, int32_t total,
                            int32_t largest);

void DisplayDailyChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kDailyChart, state->dayCounts, state->dayCountsLen, state->dailyHits,
               ChartKind::Daily, state);
}

void DisplayWeekdayChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kWeekdayChart, state->weekdayCounts, kDaysInWeek, state->weekdayHits,
               ChartKind::Weekday, state);
}

void DisplayHourlyChart(const ReportRequest* req, const AnalysisState* state) {
    WriteChart(req, &kHourlyChart, state->hourCounts, kHoursInDay, state->hourlyHits,
               ChartKind::Hourly, state);
}

static void WriteChartFrame(const ChartSection* chart) {
    WriteSectionHead(chart->anchor, chart->color, chart->title, 0);
    OutF("%s</td>\n", chart->description);
    OutText("</tr>\n");
}

static void WriteChartRow(const ReportRequest* req, int32_t count, int32_t total, int32_t largest,
                          const char* color) {
    double percent = total != 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    OutF("<td align=center>%.0f%%</td>\n", percent);
    // Integer arithmetic: a floating-point ratio such as 11 / 15 lands just
    // below the exact value and would cut the bar one pixel short.
    int width =
        largest > 0 ? static_cast<int>(static_cast<int64_t>(count) * kBarWidth / largest) : 0;
    OutText("<td>");
    if (count != 0)
        OutF("<img src=\"%s/%s2x5.gif\" height=\"5\" width=\"%d\">&nbsp;", req->tallywhirlPath,
             color, width);
    OutF("%ld\n", static_cast<long>(count));
    OutText("</td></tr>\n");
}

static void WriteChart(const ReportRequest* req, const ChartSection* chart, const int32_t* counts,
                       int rows, int32_t total, ChartKind kind, const AnalysisState* state) {
    int32_t largest = 0;
    for (int i = 0; i < rows; i++)
        if (counts[i] > largest) largest = counts[i];
    WriteChartFrame(chart);
    if (largest == 0) {
        OutText("<tr>\n<td><b><i>No items found</i></b></td>\n</tr>\n");
        EndReportSection(req);
        return;
    }
    OutText("<tr>\n<td bgcolor=\"#FFFFCC\">\n<table border=0 width=\"100%\">\n");
    OutF(
        "<tr>\n<td align=right><b>%s</b></td>\n<td align=center><b>%% of Total</b></td>\n"
        "<td><b>Number of Hits</b></td>\n</tr>\n",
        kind == ChartKind::Hourly ? "Hour" : "Day");
    switch (kind) {
        case ChartKind::Daily:
            WriteDailyRows(req, counts, rows, total, largest, state);
            break;
        case ChartKind::Weekday:
            WriteWeekdayRows(req, counts, total, largest);
            break;
        case ChartKind::Hourly:
            WriteHourlyRows(req, counts, total, largest);
            break;
    }
    OutText("</table></td>\n</tr>\n");
    EndReportSection(req);
}

// One row per calendar day from the range's first to the last day of the
// logs, labelled with the weekday and the day in the date order.
static void WriteDailyRows(const ReportRequest* req, const int32_t* counts, int rows, int32_t total,
                           int32_t largest, const AnalysisState* state) {
    DateOrder dateFormat = DateOrderOf(&req->logSource);
    int monthFirst = dateFormat == DateOrder::kMdy || dateFormat == DateOrder::kMyd ||
                     dateFormat == DateOrder::kYmd;
    time_t endTime = state->endTime;
    struct tm last;
    localtime_r(&endTime, &last);
    int wday = state->startDate.tm_wday;
    // Noon keeps a daylight-saving change from moving a row to the
    // neighbouring day.
    for (int offset = 0;; offset++) {
        struct tm day = state->startDate;
        day.tm_mday += offset;
        day.tm_hour = 12;
        day.tm_min = 0;
        day.tm_sec = 0;
        day.tm_isdst = -1;
        if (mktime(&day) == static_cast<time_t>(-1)) break;
        if (day.tm_year > last.tm_year ||
            (day.tm_year == last.tm_year && day.tm_yday > last.tm_yday))
            break;
        int w = ((wday + offset) % kDaysInWeek + kDaysInWeek) % kDaysInWeek;
        OutText("<tr><td align=\"right\">");
        OutF("<font size=\"-1\">%s</font>&nbsp;", kWeekdayShort[w]);
        if (monthFirst)
            OutF("%d/%d</td>\n", day.tm_mon + 1, day.tm_mday);
        else
            OutF("%d/%d</td>\n", day.tm_mday, day.tm_mon + 1);
        int64_t index = DayNumberOf(day) - state->firstDay;
        int32_t count = index >= 0 && index < rows ? counts[index] : 0;
        WriteChartRow(req, count, total, largest, (w == 0 || w == 6) ? "blue" : "red");
    }
}

static void WriteWeekdayRows(const ReportRequest* req, const int32_t* counts, int32_t total,
                             int32_t largest) {
    for (int w = 0; w < kDaysInWeek; w++) {
        OutText("<tr><td align=right>");
        OutF("%s</td>\n", kWeekdayNames[w]);
        WriteChartRow(req, counts[w], total, largest, (w == 0 || w == 6) ? "blue" : "red");
    }
}

static void WriteHourlyRows(const ReportRequest* req, const int32_t* counts, int32_t total,
                            int32_t largest) {
    for (int h = 0; h < kHoursInDay; h++) {
        OutText("<tr><td align=right>");
        if (h == 0)
            OutText("12&nbsp;am");
        else if (h < 12)
            OutF("%d&nbsp;am", h);
        else if (h == 12)
            OutText("12&nbsp;pm");
        else
            OutF("%d&nbsp;pm", h - 12);
        OutText("</td>\n");
        WriteChartRow(req, counts[h], total, largest, "red");
    }
}

}  // namespace tw
