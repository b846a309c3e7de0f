// Guessing the time of a log line without knowing its dialect.
#pragma once

#include <cstdint>

#include "logsource/settings.h"

namespace tw {

// Time value of the terminated line, guessed from the shapes of its fields
// (numeric dates in the date order of the settings); 0 without a date, -1
// when the date does not convert. The splitters write
// terminators into the line.
int32_t GuessDateTimeFromLine(const ReaderSettings* settings, char* line);

}  // namespace tw
