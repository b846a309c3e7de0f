// The page frame of a report: its head and its foot.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Writes the head of a report page: html, head with the escaped title, the
// body tag, the remote-debugging warning; flushes all streams when
// flushToServer is set. Style=modern writes the modern head instead.
void PrintHead(const ReportRequest* req, const CgiEnvironment* env);

// Writes the page foot (timing line of elapsedSeconds as minutes:seconds
// within the hour, the maker lines, the extra footer unescaped) and closes
// the page. A negative elapsed time shows as 00:00.
void PrintFooter(const ReportRequest* req, int32_t elapsedSeconds);

// Writes the maker lines that the report foot and the error page share and
// closes the small font the caller has opened.
void WriteMakerLines();

}  // namespace tw
