// Local time conversions of the log reader, memoised per local hour; every
// result, daylight saving included, is the library's own.
#pragma once

#include <cstdint>
#include <ctime>

#include "logsource/settings.h"

namespace tw {

// One local hour whose offset from UTC does not change inside it and whose
// local times occur only once: every time value of it maps to the same
// calendar fields but the minutes and seconds.
struct HourEntry {
    int64_t key;       // calendar key of the hour (memo of mktime), or 1 in
                       // use (memo of localtime); 0 and -1 when unused
    int64_t start;     // time value of HH:00:00
    struct tm fields;  // localtime of start
};

constexpr int kHourCacheSize = 1024;

// The hours one reader has converted; valid for the zone in force when it
// was last reset.
struct TimeMemo {
    HourEntry mktimeHours[kHourCacheSize];
    HourEntry localHours[kHourCacheSize];
    int lastLocal;  // slot of localHours used last; -1 none
    // Conversions the library made near a change of the zone's offset: its
    // answer for a local time that such a change repeats or skips follows
    // its guess from the call before, so these depend on the calls' order.
    int32_t orderDependent;
};

// Forgets every hour (needed after the zone changes).
void TimeMemoReset(TimeMemo* memo);
// mktime of *t read as local time; 0 when the library fails or the result
// does not fit a 32-bit time value. *t is normalised as mktime does.
int LocalToTime(TimeMemo* memo, struct tm* t, int64_t* out);
// localtime of value into *out; 0 when the library fails.
int TimeToLocal(TimeMemo* memo, int64_t value, struct tm* out);
// A hit's time: *t read as local time (as UTC with the GMT correction on),
// split again into local calendar fields in *t. 0 when it fails or the
// time does not fit 32 bits.
int ConvertLineTime(const ReaderSettings* settings, TimeMemo* memo, struct tm* t, int32_t* out);
// What ConvertLineTime gives for the local fields of a count of epoch
// seconds, without a round trip through mktime: the count itself (with the
// GMT correction on, its local fields read as UTC), split into *t. 0 when
// the library fails or the corrected time does not fit 32 bits.
int ConvertEpochTime(const ReaderSettings* settings, TimeMemo* memo, int32_t epoch, struct tm* t,
                     int32_t* out);
// The same for a stamp that writes its own offset from UTC (utcOffset,
// seconds east, as "-0500" is -18000): with the GMT correction on, the
// fields less the offset are the instant; without it, as ConvertLineTime.
int ConvertStampTime(const ReaderSettings* settings, TimeMemo* memo, struct tm* t,
                     int32_t utcOffset, int32_t* out);
// A time that a log's stamp gave when read as local time (a log's first or
// last time), as the instant the stamp names when it is UTC; unchanged
// without the GMT correction of the settings. Held at the 32-bit ends.
int32_t CorrectGmtTime(const ReaderSettings* settings, int32_t stamp);
// The inverse of CorrectGmtTime: the time whose correction is instant (a
// hit's time under the GMT correction), so that a log's dates read as the
// hit parser reads them are kept as the stamps' local times. Unchanged
// without the correction, and where the zone repeats the local hour the
// correction of the result may differ from instant by that hour.
int32_t UncorrectGmtTime(const ReaderSettings* settings, int32_t instant);

}  // namespace tw
