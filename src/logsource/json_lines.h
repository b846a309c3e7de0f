// JSON-lines access logs: one JSON object a line, with the keys of nginx's
// escape=json formats, Caddy and Traefik.
#pragma once

#include "logsource/hit_record.h"
#include "logsource/settings.h"

namespace tw {

// Reads the terminated line (after an optional container prefix, see
// FindJsonObject) into the fields of a cleared *hit, its time as calendar
// fields. The whole line must be one valid JSON object. The texts the hit
// uses are written back, unescaped and cut to 243 characters, into the
// line itself, which always has room for them. 1 when the line gave a
// time and a URL, 0 for a line to skip.
int ReadJsonLine(const ReaderSettings* settings, char* line, HitRecord* hit);

}  // namespace tw
