// Where the reading of a log ends once the range is past: shared by every
// reader of the analysis, on one thread or several.
#pragma once

#include <cstdint>

namespace tw {

// A log is read on past the range's end until a hit at least this many
// seconds after it: a server that logs a request when it ends, stamped with
// its start, writes a long download of the range's last minutes after
// quicker requests of the next day.
constexpr int64_t kReadPastRangeEnd = int64_t{24} * 60 * 60;

// 1 when a hit of time t (past the range's end) ends the reading of its log.
inline int EndsReading(int32_t t, int32_t rangeEnd) {
    return static_cast<int64_t>(t) >= static_cast<int64_t>(rangeEnd) + kReadPastRangeEnd;
}

}  // namespace tw
