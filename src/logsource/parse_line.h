// Log line parsing: one data line and the format string in force give one
// hit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "common/request.h"
#include "logsource/detect.h"
#include "logsource/fields.h"
#include "logsource/hit_record.h"
#include "logsource/local_time.h"
#include "logsource/settings.h"

namespace tw {

// The per-line state of one reader's parsing.
struct HitParser {
    const ReaderSettings* settings;  // the run's, shared by every reader
    FieldCursor cursor;
    FormatState format;
    TimeMemo time;
    // Stem-and-query URLs are built here, so that a line never allocates.
    char fullUrl[kFieldSize * 2 + 3];
    // A Combined line that may stand behind a prefix is kept here while the
    // plain reading is tried, which splits it.
    char spareLine[kLineSize];
};

// A parser with no format known and no hour memoised, reading under
// settings (which must outlive it).
void HitParserReset(HitParser* parser, const ReaderSettings* settings);
// Every field 0 or null, the daylight-saving flag -1.
void ClearHit(HitRecord* hit);
// Routes the terminated line through the header detection and, when it is
// a data line with a format in force, parses it into *hit (cleared first).
// 1 for a usable hit (a date that converts, a URL other than "-"), 0 for a
// line to skip. The line is split in place.
int ParseHitLine(HitParser* parser, char* line, HitRecord* hit);

// The time of a line of the forms that have readers of their own (JSON
// lines, AWS load balancers, HAProxy in syslog), read as the hit parser
// reads it, for the dating of a log; 0 when line is none of them or gives
// no time.
int32_t OwnFormLineTime(const ReaderSettings* settings, const char* line);

// Cuts a host's port: one ':' starts a port; "[addr]:port" gives addr; a
// host with several ':' is an IPv6 address and stays whole.
void TrimPort(char* text);
// Removes one trailing '.'.
void TrimTrailingDot(char* text);

}  // namespace tw
