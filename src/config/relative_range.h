// Date ranges named relative to the day of the run, for reports from cron:
// date=yesterday, date=lastweek, date=last30days and the like.
#pragma once

#include <cstddef>
#include <ctime>

namespace tw {

// When word (any case) names a relative range, writes its first and last
// day as MMDDYYYY into start and end and returns 1; returns 0 and writes
// nothing otherwise. The days are those of now's local calendar:
//   today, yesterday;
//   thisweek (Monday to today), lastweek (Monday to Sunday before it);
//   thismonth (the 1st to today), lastmonth (the whole month before);
//   thisyear (1 January to today), lastyear (the whole year before);
//   lastNdays, N from 1 to 3650 (last7days, last30days...): the N whole
//   days that end yesterday.
int RelativeRange(const char* word, time_t now, char* start, size_t startSize, char* end,
                  size_t endSize);

// The time the run takes for "now": the clock's, unless a test set one.
time_t RunNow();

}  // namespace tw
