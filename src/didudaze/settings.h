// The settings of the log source that are final before reading starts: the
// site's format string, the date order, the GMT correction, the debugging
// switch and the time window they give.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Levelled settings; each takes the value only when `level` is at least the
// level of the value it holds.
void DidudAze_SetLogFormat(const char* text, SourceLevel level);
void DidudAze_SetDateFormat(const char* text, SourceLevel level);
void DidudAze_SetFixGmt(const char* text, SourceLevel level);
// The numeric date order, 1 DMY, 2 DYM, 3 MDY, 4 MYD, 5 YDM, 6 YMD.
int DidudAze_GetDateFormat();

void DidudAze_SetDebugEnabled(int enabled);
int DidudAze_DebugEnabled();

// The site's own format string; null while no source has set one.
const char* DidudAze_SiteLogFormat();

// Computes the epoch window and the GMT offset from the settings and the
// zone now in force (TZ is read again).
void ComputeTimeSettings();
int32_t DidudAze_GmtOffset();
// The window of plausible epoch values: time values from the zone's
// 1970-01-01 00:00 to the end of the 32-bit range.
int32_t DidudAze_EpochStart();
int32_t DidudAze_EpochEnd();

// Removes trailing ' ' and '?' codes of a format string, in place.
void TrimLogFormat(char* text);

// Restores every setting to its default.
void DidudAze_ResetSettings();

}  // namespace tw
