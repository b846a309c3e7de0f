// HAProxy's "option httplog" lines inside syslog lines.
#pragma once

#include "logsource/fields.h"
#include "logsource/hit_record.h"

namespace tw {

// Reads the terminated syslog line "Mon dd hh:mm:ss host tag: client:port
// [dd/Mon/yyyy:hh:mm:ss.mmm] frontend backend/server timers status bytes
// ... "METHOD URL PROTOCOL"" into the fields of a cleared *hit with
// cursor; the time, as calendar fields, is the bracketed one, which holds
// the year. The line is split in place. 1 when the line gave a time and a
// URL; 0 for any other syslog line (a proxy starting, a TCP log).
int ReadHaproxyLine(FieldCursor* cursor, char* line, HitRecord* hit);

}  // namespace tw
