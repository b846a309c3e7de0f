// The request filters: domains and file types left out of the reports.
#pragma once

#include "common/request.h"

namespace tw {

// 1 when a hit from host (or a referrer with this text) is kept, 0 when a
// non-empty entry of request->filterDomains occurs in it, ignoring case (an
// empty entry, as a stray comma leaves, matches nothing). A null or
// empty host is kept. The filter text is cut into entries on the first call
// with a non-empty host and kept for the run.
int NotFilteredDomain(const ReportRequest* request, const char* host);

// 1 when a hit for fileType (an extension with its dot, such as ".gif", or
// empty) is counted in the content reports, 0 when it equals an entry of
// request->filterFileTypes ignoring case. The filter text is cut into
// entries on the first call and kept for the run.
int NotFilteredFileType(const ReportRequest* request, const char* fileType);

// Release the entry arrays at the end of the analysis.
void FreeDomainsNow();
void FreeFileTypesNow();

// Reset of the request filters: entry arrays released, lists to be cut again.
void RequestFiltersReset();

}  // namespace tw
