// The header lines of a CGI response, written once before its body.
#pragma once

#include "common/request.h"

namespace tw {

// The HTTP status of a whole response; anything but 200 gets a Status line.
constexpr int kHttpOk = 200;

// Writes the response's header lines and the blank line after them:
// "Status: N Reason" unless status is kHttpOk, then the Content-type of
// format (text/html; JSON and CSV as UTF-8). Nothing from a shell, and
// nothing once req->cgiHeadWritten is set, which this sets.
void WriteCgiHead(ReportRequest* req, const CgiEnvironment* env, OutputFormat format, int status);

}  // namespace tw
