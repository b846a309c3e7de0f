// Dating a compressed log forward, never seeking back in its stream: the
// first date from its first lines, the last from the end of its text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logsource/log_item.h"
#include "logsource/reading_note.h"
#include "logsource/settings.h"

namespace tw {

// The first and last dates of the compressed log open as fd (kept open,
// its position left anywhere) into item->firstTime and item->lastTime,
// under the rules of GetLogFileDateRangeFd, in one decoding of the file.
// 0 when it cannot be read.
int GetCompressedLogDateRange(const ReaderSettings* settings, int fd, LogSummaryItem* item);

// Dates the compressed log open as fd for a run over first..last (time
// values after the GMT correction): the first date from its first lines.
// When that date alone shows the log overlaps the range (it lies in the
// range and more than four days after its start, farther than any last
// date may lie before a first date plus any zone's correction), the last
// date is left to the reading: item->lastTime is the first date for now
// and *byReading 1 (never when the settings ask for the debugging table).
// Otherwise the pass goes on to the end, as GetCompressedLogDateRange. 0
// when it cannot be read.
int DateCompressedLogForRange(const ReaderSettings* settings, int fd, LogSummaryItem* item,
                              int32_t first, int32_t last, int* byReading);

// The last date of a log whose first date is first and whose text ends
// with the len bytes of tail (fromStart: they are the whole text); 0 when
// no line of the tail may give it.
int32_t LastDateOfTail(const ReaderSettings* settings, const unsigned char* tail, size_t len,
                       int fromStart, int32_t first);

}  // namespace tw
