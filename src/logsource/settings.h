// The settings of the log source: the levelled ones that the parameters and
// the configuration file write into the request before any run exists, and
// the reader settings a run fixes from them before reading starts.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Levelled settings of the request's record; each takes the value only when
// `level` is at least the level of the value it holds, so that an account
// item beats a global line, which beats the form. A value that does not
// read changes nothing: a format string longer than 243 characters or not
// starting with a separator letter, a date order other than the six names.
// A GMT correction is on for a leading number other than 0.
void SetSiteLogFormat(LogSourceSettings* settings, const char* text, SourceLevel level);
void SetDateOrder(LogSourceSettings* settings, const char* text, SourceLevel level);
void SetFixGmt(LogSourceSettings* settings, const char* text, SourceLevel level);
// The date order in force (MDY until a source sets one).
DateOrder DateOrderOf(const LogSourceSettings* settings);

// What every reader of a run consults, fixed when the run opens the log
// source; readers on any thread share it read-only.
struct ReaderSettings {
    int hasSiteFormat;
    char siteFormat[kFieldSize];  // the site's own format string, trimmed
    DateOrder dateOrder;
    int fixGmt;  // log times are UTC: each becomes local time with the
                 // zone's offset at its own instant
    int debug;   // the detection names each dialect on the page
    // The window of plausible epoch values: time values from the zone's
    // 1970-01-01 00:00 to the end of the 32-bit range.
    int32_t epochStart;
    int32_t epochEnd;
};

// Fills *out from the levelled settings and the debugging switch, with the
// epoch window of the zone now in force (TZ is read again).
void MakeReaderSettings(ReaderSettings* out, const LogSourceSettings* in, int debug);
// The site's own format string; null while no source has set one.
inline const char* SiteLogFormat(const ReaderSettings* settings) {
    return settings->hasSiteFormat ? settings->siteFormat : nullptr;
}

// Removes trailing ' ' and '?' codes of a format string, in place.
void TrimLogFormat(char* text);

}  // namespace tw
