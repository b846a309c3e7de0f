// Guessing the time of a log line without knowing its dialect.
#pragma once

#include <cstdint>

namespace tw {

// Time value of the terminated line, guessed from the shapes of its fields;
// 0 without a date, -1 when the date does not convert. The splitters write
// terminators into the line.
int32_t GuessDateTimeFromLine(char* line);

}  // namespace tw
