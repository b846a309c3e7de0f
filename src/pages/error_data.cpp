// An error page as data: a script that asked for JSON or CSV gets an
// answer it can parse, with the same number, heading and cause as the page
// and the shell's line.
#include "pages/error_data.h"

#include "common/output.h"
#include "report/export_text.h"

namespace tw {

int ErrorHttpStatus(int number) {
    switch (number) {
        case 2:
            return 401;
        case 1:
        case 6:
        case 7:
        case 8:
            return 400;
        case 11:
            return 404;
        default:
            return 500;
    }
}

void WriteErrorData(int number, const char* title, const char* cause, OutputFormat format) {
    if (format == OutputFormat::kCsv) {
        OutF("code,title,cause\r\n%d,", number);
        OutCsvField(title);
        OutText(",");
        OutCsvField(cause);
        OutText("\r\n");
        return;
    }
    OutF("{\"error\": {\"code\": %d, \"title\": ", number);
    OutJsonString(title);
    OutText(", \"cause\": ");
    OutJsonString(cause);
    OutText("}}\n");
}

}  // namespace tw
