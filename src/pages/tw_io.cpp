// Error pages, the page frame and the information pages.
#include "pages/tw_io.h"

#include <cstdlib>

#include "common/output.h"

namespace tw {

void ServerError(int number, const CgiEnvironment* env, ReportRequest* req) {
    (void)env;
    (void)req;
    OutF("<p>Error %d</p>\n", number);
    OutFlush();
    exit(0);
}

}  // namespace tw
