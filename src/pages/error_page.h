// The numbered error pages that end a request.
#pragma once

#include "common/request.h"

namespace tw {

// Writes error page `number` (1, 2 and 4 to 11 have entries; any other
// number gets the page frame alone), appends its line to the error log,
// releases the request's owned texts and ends the process: status 0 in a
// CGI run; from a shell status 2, after one "tallywhirl: error N: ..." line
// on standard error (see shell_error.h).
// Every value from the form, the environment or a file is written escaped.
// A null env or req counts as one with every field empty.
[[noreturn]] void ServerError(int number, const CgiEnvironment* env, ReportRequest* req);

}  // namespace tw
