// Dating a compressed log forward, never seeking back in its stream: the
// first date from its first lines, the last from the end of its text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logsource/line_dater.h"
#include "logsource/log_item.h"
#include "logsource/reading_note.h"

namespace tw {

// The first and last dates of the compressed log open as fd (kept open,
// its position left anywhere) into item->firstTime and item->lastTime,
// under the rules of GetLogFileDateRangeFd, in one decoding of the file;
// the dater is left in the dialect of the log's first dated line. 0 when
// it cannot be read.
int GetCompressedLogDateRange(LineDater* dater, int fd, LogSummaryItem* item);

// Dates the compressed log open as fd for a run over first..last (time
// values after the GMT correction): the first date from its first lines.
// When that date alone shows the log overlaps the range (it lies in the
// range and more than four days after its start, farther than any last
// date may lie before a first date plus any zone's correction), the last
// date is left to the reading: item->lastTime is the first date for now
// and *byReading 1 (the debugging table, which shows every log's dates
// before the reading, asks for GetCompressedLogDateRange instead).
// Otherwise the pass goes on to the end, as GetCompressedLogDateRange. 0
// when it cannot be read.
int DateCompressedLogForRange(LineDater* dater, int fd, LogSummaryItem* item, int32_t first,
                              int32_t last, int* byReading);

// Starts the dater on the compressed log open as fd and reads its first
// lines up to the first dated one, so that the dater knows the log's
// dialect (a tail of the log holds no header lines); 0 when it cannot.
int StartDaterOnLog(LineDater* dater, int fd);

// The last date of a log whose first date is first and whose text ends
// with the len bytes of tail (fromStart: they are the whole text), read
// in the dater's dialect; 0 when no line of the tail may give it.
int32_t LastDateOfTail(LineDater* dater, const unsigned char* tail, size_t len, int fromStart,
                       int32_t first);

}  // namespace tw
