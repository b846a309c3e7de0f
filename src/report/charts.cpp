// The classic page's three time charts: hits per day of the range, per day
// of the week and per hour of the day, each a bar per point scaled to the
// largest, from the model's points.
#include "report/charts.h"

#include <cstdint>

#include "common/output.h"
#include "report/section_frame.h"

namespace tw {

// Turns one chart section of the model into rows of an HTML table, written straight to the output.
// DisplayChart looks up the fixed texts by section id, opens the section and walks the points in
// model order. For each point a label writer opens the table row and writes its first cell, then
// WriteChartRow adds the percentage and the bar and closes the row, so the two calls must stay
// paired and in that order. Percentages and the largest count arrive ready in the model; only the
// bar width is worked out here.
static constexpr int kBarWidth = 300;
static constexpr int kWeekdays = 7;

// Indexed directly by a point's weekday, 0 for Sunday to 6 for Saturday, so a daily or weekday
// point must carry a value in that range.
static const char* const kWeekdayNames[kWeekdays] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
static const char* const kWeekdayShort[kWeekdays] = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};

// The fixed texts of one time chart.
struct ChartSection {
    const char* anchor;
    // Colors the section head only; the bars take their color from the image that DisplayChart
    // names.
    const char* color;
    const char* description;
};

static const ChartSection kDailyChart = {
    "daily", "#CC9966", "This report shows how many hits your site received on each day."};
static const ChartSection kWeekdayChart = {
    "weekly", "#FFCC99",
    "This report shows how hits to your site are distributed throughout the week."};
static const ChartSection kHourlyChart = {
    "hourly", "#CC6666",
    "This report shows how hits to your site are distributed throughout the day."};

static const ChartSection* ChartSectionOf(SectionId id);
static void WriteChartRow(const ReportRequest* req, const ModelPoint& point, int32_t largest,
                          const char* color);
static void WriteDailyLabel(const ModelPoint& point, int monthFirst);
static void WriteWeekdayLabel(const ModelPoint& point);
static void WriteHourlyLabel(const ModelPoint& point);

void DisplayChart(const ReportRequest* req, const ReportModel* model, const ModelSection* chart) {
    const ChartSection* texts = ChartSectionOf(chart->id);
    // Returning before the head is written keeps the page balanced, because no section has been
    // opened yet that would need EndReportSection.
    if (texts == nullptr) return;
    WriteSectionHead(texts->anchor, texts->color, chart->title, 0);
    // The closing cell and row tags have no opening here: they rely on WriteSectionHead leaving
    // both open for the description.
    OutF("%s</td>\n", texts->description);
    OutText("</tr>\n");
    if (chart->largest == 0) {
        OutText("<tr>\n<td><b><i>No items found</i></b></td>\n</tr>\n");
        EndReportSection(req, model);
        return;
    }
    OutText("<tr>\n<td bgcolor=\"#FFFFCC\">\n<table border=0 width=\"100%\">\n");
    OutF(
        "<tr>\n<td align=right><b>%s</b></td>\n<td align=center><b>%% of Total</b></td>\n"
        "<td><b>Number of Hits</b></td>\n</tr>\n",
        chart->id == SectionId::kHours ? "Hour" : "Day");
    DateOrder order = model->header.dateOrder;
    // The year is not printed, so only the order of month and day counts: 15 December reads 12/15
    // under these three orders and 15/12 under the others.
    int monthFirst =
        order == DateOrder::kMdy || order == DateOrder::kMyd || order == DateOrder::kYmd;
    for (const ModelPoint& point : chart->points) {
        int weekend = point.weekday == 0 || point.weekday == 6;
        switch (chart->id) {
            case SectionId::kDaily:
                WriteDailyLabel(point, monthFirst);
                break;
            case SectionId::kWeekdays:
                WriteWeekdayLabel(point);
                break;
            default:
                WriteHourlyLabel(point);
                // An hour covers every day of the range, so its point's weekday must not decide
                // the bar color.
                weekend = 0;
                break;
        }
        WriteChartRow(req, point, chart->largest, weekend ? "blue" : "red");
    }
    OutText("</table></td>\n</tr>\n");
    EndReportSection(req, model);
}

static const ChartSection* ChartSectionOf(SectionId id) {
    switch (id) {
        case SectionId::kDaily:
            return &kDailyChart;
        case SectionId::kWeekdays:
            return &kWeekdayChart;
        case SectionId::kHours:
            return &kHourlyChart;
        default:
            return nullptr;
    }
}

// The product is taken in 64 bits before dividing, since 10,000,000 hits times 300 already exceeds
// 32 bits. With 11 hits and a largest of 15 the bar is 3300 / 15 = 220 pixels; 1 hit against 1000
// rounds down to 0.
static void WriteChartRow(const ReportRequest* req, const ModelPoint& point, int32_t largest,
                          const char* color) {
    OutF("<td align=center>%.0f%%</td>\n", point.percent);
    // Integer arithmetic: a floating-point ratio such as 11 / 15 lands just
    // below the exact value and would cut the bar one pixel short.
    int width =
        largest > 0 ? static_cast<int>(static_cast<int64_t>(point.hits) * kBarWidth / largest) : 0;
    OutText("<td>");
    // A point without hits gets no image but still prints its 0, so the row keeps its three cells.
    if (point.hits != 0)
        OutF("<img src=\"%s/%s2x5.gif\" height=\"5\" width=\"%d\">&nbsp;", req->tallywhirlPath,
             color, width);
    OutF("%ld\n", static_cast<long>(point.hits));
    OutText("</td></tr>\n");
}

// The weekday and the day in the date order.
static void WriteDailyLabel(const ModelPoint& point, int monthFirst) {
    OutText("<tr><td align=\"right\">");
    OutF("<font size=\"-1\">%s</font>&nbsp;", kWeekdayShort[point.weekday]);
    if (monthFirst)
        OutF("%d/%d</td>\n", point.date.month, point.date.day);
    else
        OutF("%d/%d</td>\n", point.date.day, point.date.month);
}

static void WriteWeekdayLabel(const ModelPoint& point) {
    OutText("<tr><td align=right>");
    OutF("%s</td>\n", kWeekdayNames[point.weekday]);
}

static void WriteHourlyLabel(const ModelPoint& point) {
    int h = point.hour;
    OutText("<tr><td align=right>");
    // Hours 0 and 12 need their own cases because the 12-hour clock has no 0: 0 gives 12 am, 12
    // gives 12 pm, 13 gives 1 pm.
    if (h == 0)
        OutText("12&nbsp;am");
    else if (h < 12)
        OutF("%d&nbsp;am", h);
    else if (h == 12)
        OutText("12&nbsp;pm");
    else
        OutF("%d&nbsp;pm", h - 12);
    OutText("</td>\n");
}

}  // namespace tw
