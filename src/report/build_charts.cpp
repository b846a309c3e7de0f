// The time charts of the report model: the points of each chart with their
// shares and the largest count, which the bars are scaled to.
#include "report/build_charts.h"

#include <cstdint>
#include <ctime>

#include "common/civil_day.h"

namespace tw {

static ModelSection* AddChart(ReportModel* model, SectionId id, int32_t total);
static ModelPoint PointOf(int32_t hits, int32_t total);
static void SetLargest(ModelSection* chart, const int32_t* counts, int32_t count);

// The days from the range's first to the last day of the logs. Noon keeps
// a daylight-saving change from moving a point to the neighbouring day.
void BuildDailyChart(const AnalysisState* state, ReportModel* model) {
    ModelSection* chart = AddChart(model, SectionId::kDaily, state->dailyHits);
    time_t endTime = state->endTime;
    struct tm last;
    localtime_r(&endTime, &last);
    int wday = state->startDate.tm_wday;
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
        int64_t index = DayNumberOf(day) - state->firstDay;
        int32_t hits = index >= 0 && index < state->dayCountsLen ? state->dayCounts[index] : 0;
        ModelPoint point = PointOf(hits, chart->total);
        if (state->dayBytes != nullptr && index >= 0 && index < state->dayCountsLen)
            point.bytes = state->dayBytes[index];
        point.date = ModelDate{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
        point.weekday = ((wday + offset) % kDaysInWeek + kDaysInWeek) % kDaysInWeek;
        chart->points.push_back(point);
    }
    SetLargest(chart, state->dayCounts, state->dayCountsLen);
}

void BuildWeekdayChart(const AnalysisState* state, ReportModel* model) {
    ModelSection* chart = AddChart(model, SectionId::kWeekdays, state->weekdayHits);
    for (int w = 0; w < kDaysInWeek; w++) {
        ModelPoint point = PointOf(state->weekdayCounts[w], chart->total);
        point.bytes = state->weekdayBytes[w];
        point.weekday = w;
        chart->points.push_back(point);
    }
    SetLargest(chart, state->weekdayCounts, kDaysInWeek);
}

void BuildHourlyChart(const AnalysisState* state, ReportModel* model) {
    ModelSection* chart = AddChart(model, SectionId::kHours, state->hourlyHits);
    for (int h = 0; h < kHoursInDay; h++) {
        ModelPoint point = PointOf(state->hourCounts[h], chart->total);
        point.bytes = state->hourBytes[h];
        point.hour = h;
        chart->points.push_back(point);
    }
    SetLargest(chart, state->hourCounts, kHoursInDay);
}

static ModelSection* AddChart(ReportModel* model, SectionId id, int32_t total) {
    model->sections.emplace_back();
    ModelSection* chart = &model->sections.back();
    chart->id = id;
    chart->title = SectionTitle(id);
    chart->total = total;
    return chart;
}

// A point with no date, weekday or hour yet (-1 for the two numbers).
static ModelPoint PointOf(int32_t hits, int32_t total) {
    ModelPoint point;
    point.date = ModelDate{0, 0, 0};
    point.weekday = -1;
    point.hour = -1;
    point.hits = hits;
    point.bytes = kNotCounted;
    point.percent = total != 0 ? static_cast<double>(hits) / total * 100.0 : 0.0;
    return point;
}

// The largest of all the chart's counters, those of days the points leave
// out included: a chart whose counters are all 0 says it found nothing.
static void SetLargest(ModelSection* chart, const int32_t* counts, int32_t count) {
    chart->largest = 0;
    for (int32_t i = 0; i < count; i++)
        if (counts[i] > chart->largest) chart->largest = counts[i];
    chart->distinct = static_cast<int32_t>(chart->points.size());
}

}  // namespace tw
