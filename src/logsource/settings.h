// The settings of the log source that are final before reading starts: the
// site's format string, the date order, the GMT correction, the debugging
// switch and the time window they give.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// The order of day, month and year in a numeric date. The values are the
// numbers the orders have always had.
enum class DateOrder : int { kDmy = 1, kDym = 2, kMdy = 3, kMyd = 4, kYdm = 5, kYmd = 6 };

// Levelled settings; each takes the value only when `level` is at least the
// level of the value it holds.
void LogSourceSetLogFormat(const char* text, SourceLevel level);
void LogSourceSetDateFormat(const char* text, SourceLevel level);
void LogSourceSetFixGmt(const char* text, SourceLevel level);
// The date order in force (MDY until a source sets one).
DateOrder LogSourceGetDateFormat();

void LogSourceSetDebugEnabled(int enabled);
int LogSourceDebugEnabled();

// The site's own format string; null while no source has set one.
const char* LogSourceSiteLogFormat();

// Computes the epoch window from the zone now in force (TZ is read again).
void ComputeTimeSettings();
// 1 when log times are UTC and each is turned into local time with the
// zone's offset at its own instant.
int LogSourceFixGmtEnabled();
// The window of plausible epoch values: time values from the zone's
// 1970-01-01 00:00 to the end of the 32-bit range.
int32_t LogSourceEpochStart();
int32_t LogSourceEpochEnd();

// Removes trailing ' ' and '?' codes of a format string, in place.
void TrimLogFormat(char* text);

// Restores every setting to its default.
void LogSourceResetSettings();

}  // namespace tw
