// Calendar arithmetic without a time zone: the number of a calendar day,
// for counting per day and for reading UTC calendar fields.
#pragma once

#include <cstdint>
#include <ctime>

namespace tw {

// Days from 1970-01-01 to the given day of the proleptic Gregorian
// calendar; month 1-12, day of month 1-31. Negative before 1970.
int64_t DaysFromCivil(int64_t year, int month, int day);

// The calendar day of a day number of DaysFromCivil: the inverse.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day);

// The calendar day of broken-down fields that are already normalised
// (tm_year, tm_mon and tm_mday as localtime or mktime leave them).
int64_t DayNumberOf(const struct tm& t);

// The time value of broken-down fields read as UTC, out-of-range fields
// normalised as mktime does (month 12 is January of the next year, day 0
// the last day of the month before, hour 24 the next day); the daylight
// flag and the zone play no part. 0 when the result does not fit 32 bits.
int UtcFieldsToTime(const struct tm& t, int64_t* out);

}  // namespace tw
