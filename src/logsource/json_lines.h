// JSON-lines access logs: one JSON object a line, with the keys of nginx's
// escape=json formats, Caddy and Traefik.
#pragma once

#include "logsource/hit_record.h"
#include "logsource/local_time.h"
#include "logsource/settings.h"

namespace tw {

// What a JSON line gave: no hit, or a hit whose time is either calendar
// fields still to convert (a written stamp) or already converted into
// hit->time and hit->tm (a count of epoch seconds).
enum class JsonTime { kNone, kCalendarFields, kConverted };

// Reads the terminated line (after an optional container prefix, see
// FindJsonObject) into the fields of a cleared *hit. The whole line must
// be one valid JSON object. The texts the hit uses are written back,
// unescaped and cut to 243 characters, into the line itself, which always
// has room for them. Epoch seconds are converted through *memo. kNone
// unless the line gave a time and a URL.
JsonTime ReadJsonLine(const ReaderSettings* settings, TimeMemo* memo, char* line, HitRecord* hit);

}  // namespace tw
