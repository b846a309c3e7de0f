// Which dates of a log's lines may stand for the log's first and last
// dates, shared by the dating of plain and of compressed logs.
#pragma once

#include <cstdint>
#include <ctime>

namespace tw {

// A log's dates may run a little ahead of the clock (a zone, a skewed
// host); anything further is text that a visitor put into the line.
constexpr int64_t kDateSlack = int64_t{24} * 60 * 60;

// A first date later than tomorrow is no log's own: one hostile request
// must not move the log out of every real range.
inline int PlausibleFirst(int32_t t, time_t now) {
    return t != 0 && t != -1 && static_cast<int64_t>(t) <= static_cast<int64_t>(now) + kDateSlack;
}

// A last date is neither later than tomorrow nor more than a day before
// the log's first.
inline int PlausibleLast(int32_t t, int32_t first, time_t now) {
    return PlausibleFirst(t, now) && static_cast<int64_t>(t) >= first - kDateSlack;
}

}  // namespace tw
