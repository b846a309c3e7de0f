// The CGI response's head: a page's type has always been its one line; a
// data report adds its own type and, for a refused request, the status a
// script or a monitor tests instead of reading the body.
#include "pages/cgi_head.h"

#include "common/output.h"

namespace tw {

static const char* ReasonOf(int status);

void WriteCgiHead(ReportRequest* req, const CgiEnvironment* env, OutputFormat format, int status) {
    if (env->commandLine || req->cgiHeadWritten) return;
    req->cgiHeadWritten = 1;
    if (status != kHttpOk) OutF("Status: %d %s\n", status, ReasonOf(status));
    switch (format) {
        case OutputFormat::kJson:
            OutText("Content-type: application/json; charset=utf-8\n\n");
            break;
        case OutputFormat::kCsv:
            OutText("Content-type: text/csv; charset=utf-8; header=present\n\n");
            break;
        default:
            OutText("Content-type: text/html\n\n");
            break;
    }
}

static const char* ReasonOf(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case kHttpOk:
            return "OK";
        default:
            return "Internal Server Error";
    }
}

}  // namespace tw
