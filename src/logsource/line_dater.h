// Dating a log's lines as the hit parser reads them: the date field of the
// log's dialect, never the first date-looking text of a line.
#pragma once

#include <cstdint>
#include <ctime>

#include "logsource/parse_line.h"
#include "logsource/settings.h"

namespace tw {

// A parser of its own, so that the dating of the listing neither disturbs
// a reader nor names dialects on a debugging page.
struct LineDater {
    ReaderSettings settings;  // the run's, without debugging
    HitParser parser;
    time_t now;  // the run's now, for the bounds of a log's dates
};

// A dater reading under a copy of settings; ends the process when memory
// is short. Free it with FreeLineDater.
LineDater* NewLineDater(const ReaderSettings* settings);
void FreeLineDater(LineDater* dater);
// No dialect known, as at the start of every log file.
void LineDaterStartLog(LineDater* dater);
// The time the hit parser gives the terminated line (the instant, under
// the GMT correction with the stamp's own offset); 0 when the line gives
// no hit. Header lines update the dialect and give 0. The line is split in
// place.
int32_t LineDaterTime(LineDater* dater, char* line);

}  // namespace tw
