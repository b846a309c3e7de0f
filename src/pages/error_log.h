// The error log: one line per refused request.
#pragma once

#include "common/request.h"

namespace tw {

// Longest error log message; a longer one is cut to kLogMessageSize - 1.
constexpr int kLogMessageSize = 244;

// Appends "[time] message\n" to req->errorLog in one write when errorLog is
// set; local time as %d/%b/%Y:%H:%M:%S. Control characters of the message
// become '?' and a message longer than 243 characters is cut. Any failure
// (empty errorLog, file not openable, short write) is silent.
void LogError(const ReportRequest* req, const char* message);

}  // namespace tw
