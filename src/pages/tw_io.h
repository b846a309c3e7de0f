// Error pages, the page frame and the information pages.
#pragma once

#include "common/request.h"

namespace tw {

// Writes error page `number`, appends its line to the error log, releases the
// request's owned texts and ends the process with status 0. Never returns.
[[noreturn]] void ServerError(int number, const CgiEnvironment* env, ReportRequest* req);

}  // namespace tw
