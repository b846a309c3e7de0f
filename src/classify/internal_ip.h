// Access control's test of an internal visitor.
#pragma once

#include "common/request.h"

namespace tw {

// 1 when the visitor is internal: a fragment of the comma list
// req->internalIp names the visitor's domain or network. A fragment matches
// a host name as a whole-label suffix ("example.com" or ".example.com"
// match "www.example.com", not "badexample.com" nor
// "example.com.evil.net") and an address as a whole-part prefix ("10.1"
// or "10.1." match "10.1.2.3", not "10.10.2.3"; an IPv6 fragment such as
// "2001:db8:" matches whole groups). Addresses are matched against
// remoteAddr only. A name counts only when its forward look-up gives
// remoteAddr back: remoteHost (set by the server from the visitor's own
// reverse record) is tried first as a hint, then the name the reverse
// look-up of remoteAddr gives. Case is regarded in names.
int LocalIP(ReportRequest* req, const char* remoteHost, const char* remoteAddr);

}  // namespace tw
