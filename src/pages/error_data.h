// The numbered error pages in the form of a data report.
#pragma once

#include "common/request.h"

namespace tw {

// The HTTP status that fits error `number`: 401 for a refused account or
// password (2), 400 for a request without its form or with bad dates (1,
// 6, 7, 8), 404 when no log matches (11), 500 for everything else (the
// installation's configuration).
int ErrorHttpStatus(int number);

// Writes error `number` in format: JSON {"error": {"code": N, "title":
// "...", "cause": "..."}} or a CSV table of the columns code,title,cause
// and one row. title is the page's heading, cause what the shell's error
// line names ("" when nothing); both are written as data, never as markup.
void WriteErrorData(int number, const char* title, const char* cause, OutputFormat format);

}  // namespace tw
