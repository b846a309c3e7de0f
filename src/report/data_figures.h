// The figures the JSON and CSV reports write alike: dates and times in
// ISO 8601, whole byte counts and the labels of the chart points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "common/superlong.h"
#include "report/report_model.h"

namespace tw {

// "YYYY-MM-DD" needs 11 bytes with its terminator; an ISO time with its
// offset ("YYYY-MM-DDTHH:MM:SS+HH:MM") 26.
constexpr int kIsoDateSize = 11;
constexpr int kIsoTimeSize = 32;
// The decimal form of any SuperLong and its terminator.
constexpr int kWholeNumberSize = 24;
// The longest point label, "Wednesday", and its terminator.
constexpr int kPointLabelSize = 12;

// date as YYYY-MM-DD; "" for a date of all 0 (a text that was no date).
void FormatIsoDate(char (&out)[kIsoDateSize], ModelDate date);
// t in local time with the zone's offset at that instant
// (2025-12-15T09:30:00+01:00); "" when the time does not convert.
void FormatIsoTime(char (&out)[kIsoTimeSize], time_t t);
// The count high * 1e9 + low in decimal, without separators.
void FormatWholeNumber(char (&out)[kWholeNumberSize], SuperLong count);
// What a chart point stands for: the day (YYYY-MM-DD), the weekday's
// English name or the hour as two digits (00 to 23).
void FormatPointLabel(char (&out)[kPointLabelSize], SectionId chart, const ModelPoint& point);
// The English name of weekday (0 = Sunday); "" outside 0 to 6.
const char* WeekdayName(int32_t weekday);

}  // namespace tw
