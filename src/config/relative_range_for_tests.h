// A fixed "now" for the relative date ranges, for tests only.
#pragma once

#include <ctime>

namespace tw {

// RunNow returns now from here on; 0 gives the clock back.
void SetRunNowForTests(time_t now);

}  // namespace tw
