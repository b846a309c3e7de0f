// Domain and file-type filters, the browser-brand test and the internal
// visitor test of access control.
#pragma once

#include "common/request.h"

namespace tw {

// ---- access control (internal visitors) ----

// 1 when the visitor is internal: a fragment of the comma list
// req->internalIp names the visitor's domain or network. A fragment matches
// a host name as a whole-label suffix ("example.com" or ".example.com"
// match "www.example.com", not "badexample.com" nor
// "example.com.evil.net") and an address as a whole-part prefix ("10.1"
// or "10.1." match "10.1.2.3", not "10.10.2.3"). When remoteHost is an
// address and the list names hosts, the address's name is looked up and
// used only if it resolves back to that address. Case is regarded.
int LocalIP(ReportRequest* req, const char* remoteHost, const char* remoteAddr);

// ---- request filters ----

// 1 when a hit from host (or a referrer with this text) is kept, 0 when an
// entry of request->filterDomains occurs in it, ignoring case. A null or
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

// 1 when agent contains "MSIE" (case-sensitive), else 0; null gives 0.
int MSIE(const char* agent);

// Counts one browser hit into the two brand counters: MsieCount when MSIE
// (agent), NavCount when agent begins with "Mozilla/" and holds no
// "ompatible".
void CountBrowserBrands(const char* agent);
int32_t MsieCount();
int32_t NavCount();

// Reset of the request filters: entry arrays released, counters zero.
void RequestFiltersReset();

}  // namespace tw
