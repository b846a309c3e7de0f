// The modern page's time charts. Each is an SVG of one bar per point with
// a y axis of the hits and labels under the bars; the SVG scales to the
// page's width by its viewBox, so a phone shows the whole chart.
#include "report/modern_charts.h"

#include <cstdint>

#include "common/output.h"

namespace tw {

static constexpr int kWeekdays = 7;
static constexpr int kPlotHeight = 160;  // SVG units from the axis to the largest bar
static constexpr int kLeft = 52;         // room for the y labels
static constexpr int kTop = 12;
static constexpr int kBottom = 26;  // room for the x labels
static constexpr int kRight = 8;
// About this many labels fit under a chart; the daily one labels every
// n-th day to stay near it.
static constexpr int kMostLabels = 16;

static const char* const kWeekdayNames[kWeekdays] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
static const char* const kWeekdayShort[kWeekdays] = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};

// The fixed texts and the bar width of one chart.
struct ModernChart {
    SectionId id;
    const char* description;
    const char* pointHeading;
    int step;  // SVG units per bar
};

static const ModernChart kModernCharts[] = {
    {SectionId::kDaily, "How many hits your site received on each day.", "Day", 14},
    {SectionId::kWeekdays, "How hits to your site are distributed throughout the week.", "Day", 48},
    {SectionId::kHours, "How hits to your site are distributed throughout the day.", "Hour", 24},
};

static const ModernChart* ModernChartOf(SectionId id);
static void WriteSvg(const ModelSection* chart, const ModernChart* texts, int monthFirst);
static void WriteAxes(int32_t largest, int width);
static void WriteBar(const ModelSection* chart, const ModelPoint& point, int index, int step,
                     int monthFirst);
static void WriteFigureTable(const ModelSection* chart, const ModernChart* texts, int monthFirst);
static void WritePointLabel(SectionId id, const ModelPoint& point, int monthFirst);
static void WriteShortLabel(SectionId id, const ModelPoint& point, int monthFirst);
static int IsWeekend(SectionId id, const ModelPoint& point);

void WriteModernChart(const ReportModel* model, const ModelSection* chart) {
    const ModernChart* texts = ModernChartOf(chart->id);
    if (texts == nullptr) return;
    const char* key = SectionKey(chart->id);
    OutF("<section id=\"%s\" aria-labelledby=\"%s-title\">\n", key, key);
    OutF("<h2 id=\"%s-title\">%s</h2>\n<p>%s</p>\n", key, chart->title, texts->description);
    if (chart->largest == 0) {
        OutText("<p class=\"note\">No items found.</p>\n</section>\n");
        return;
    }
    const DateOrder order = model->header.dateOrder;
    const int monthFirst =
        order == DateOrder::kMdy || order == DateOrder::kMyd || order == DateOrder::kYmd;
    OutText("<figure>\n");
    WriteSvg(chart, texts, monthFirst);
    OutF("<figcaption>%s: hits, the busiest %ld.</figcaption>\n", chart->title,
         static_cast<long>(chart->largest));
    OutText("</figure>\n");
    WriteFigureTable(chart, texts, monthFirst);
    OutText("</section>\n");
}

static const ModernChart* ModernChartOf(SectionId id) {
    for (const ModernChart& texts : kModernCharts)
        if (texts.id == id) return &texts;
    return nullptr;
}

// The SVG: its accessible name, the axes, a bar per point and the labels.
static void WriteSvg(const ModelSection* chart, const ModernChart* texts, int monthFirst) {
    const int points = static_cast<int>(chart->points.size());
    const int width = kLeft + points * texts->step + kRight;
    const int height = kTop + kPlotHeight + kBottom;
    OutF(
        "<svg class=\"chart\" viewBox=\"0 0 %d %d\" role=\"img\" "
        "aria-label=\"%s: %d bars of hits, the busiest %ld; the figures follow in a table\">\n",
        width, height, chart->title, points, static_cast<long>(chart->largest));
    WriteAxes(chart->largest, width);
    for (int i = 0; i < points; i++)
        WriteBar(chart, chart->points[static_cast<size_t>(i)], i, texts->step, monthFirst);
    OutText("</svg>\n");
}

// The x axis, the y axis and its three labels: 0, half the largest and
// the largest.
static void WriteAxes(int32_t largest, int width) {
    const int bottom = kTop + kPlotHeight;
    OutF("<line class=\"axis\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", kLeft, bottom,
         width - kRight, bottom);
    OutF("<line class=\"axis\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", kLeft, kTop, kLeft,
         bottom);
    const int32_t ticks[] = {0, largest / 2, largest};
    for (int i = 0; i < 3; i++) {
        const int y = bottom - kPlotHeight * i / 2;
        OutF("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%ld</text>\n", kLeft - 4, y + 4,
             static_cast<long>(ticks[i]));
    }
}

// One bar with its tooltip, and its label under the axis where one fits.
static void WriteBar(const ModelSection* chart, const ModelPoint& point, int index, int step,
                     int monthFirst) {
    const int bottom = kTop + kPlotHeight;
    // Integer arithmetic, as the classic chart scales its bars.
    const int h = static_cast<int>(static_cast<int64_t>(point.hits) * kPlotHeight /
                                   (chart->largest > 0 ? chart->largest : 1));
    const int x = kLeft + index * step + step / 8;
    OutF("<rect class=\"bar%s\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"><title>",
         IsWeekend(chart->id, point) ? " we" : "", x, bottom - h, step - step / 4, h);
    WritePointLabel(chart->id, point, monthFirst);
    OutF(": %ld hits (%.0f%%)</title></rect>\n", static_cast<long>(point.hits), point.percent);
    const int points = static_cast<int>(chart->points.size());
    const int every = points > kMostLabels ? (points + kMostLabels - 1) / kMostLabels : 1;
    if (index % every != 0) return;
    OutF("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">", kLeft + index * step + step / 2,
         bottom + 16);
    WriteShortLabel(chart->id, point, monthFirst);
    OutText("</text>\n");
}

// The text alternative: every point's label, share, hits and bytes.
static void WriteFigureTable(const ModelSection* chart, const ModernChart* texts, int monthFirst) {
    OutF("<details>\n<summary>Figures of %s</summary>\n<table>\n", chart->title);
    OutText("<colgroup><col><col class=\"p\"><col class=\"p\"><col class=\"p\"></colgroup>\n");
    OutF(
        "<thead><tr><th scope=\"col\">%s</th><th scope=\"col\" class=\"num\">%% of Total</th>"
        "<th scope=\"col\" class=\"num\">Hits</th><th scope=\"col\" class=\"num\">Bytes</th>"
        "</tr></thead>\n<tbody>\n",
        texts->pointHeading);
    for (const ModelPoint& point : chart->points) {
        OutText("<tr><th scope=\"row\">");
        WritePointLabel(chart->id, point, monthFirst);
        OutF("</th><td class=\"num\">%.0f%%</td><td class=\"num\">%ld</td>", point.percent,
             static_cast<long>(point.hits));
        if (point.bytes == kNotCounted)
            OutText("<td class=\"num\"></td></tr>\n");
        else
            OutF("<td class=\"num\">%lld</td></tr>\n", static_cast<long long>(point.bytes));
    }
    OutText("</tbody>\n</table>\n</details>\n");
}

// "Sat 11/1", "Saturday" or "3 pm", as the classic chart labels its rows.
static void WritePointLabel(SectionId id, const ModelPoint& point, int monthFirst) {
    const int h = point.hour;
    switch (id) {
        case SectionId::kDaily:
            OutF("%s %d/%d", kWeekdayShort[point.weekday],
                 monthFirst ? point.date.month : point.date.day,
                 monthFirst ? point.date.day : point.date.month);
            break;
        case SectionId::kWeekdays:
            OutText(kWeekdayNames[point.weekday]);
            break;
        default:
            OutF("%d %s", h % 12 == 0 ? 12 : h % 12, h < 12 ? "am" : "pm");
            break;
    }
}

// The label under a bar: the day without its weekday, the weekday's
// short name, or the hour of the clock.
static void WriteShortLabel(SectionId id, const ModelPoint& point, int monthFirst) {
    switch (id) {
        case SectionId::kDaily:
            OutF("%d/%d", monthFirst ? point.date.month : point.date.day,
                 monthFirst ? point.date.day : point.date.month);
            break;
        case SectionId::kWeekdays:
            OutText(kWeekdayShort[point.weekday]);
            break;
        default:
            OutF("%d", point.hour);
            break;
    }
}

static int IsWeekend(SectionId id, const ModelPoint& point) {
    return id != SectionId::kHours && (point.weekday == 0 || point.weekday == 6);
}

}  // namespace tw
