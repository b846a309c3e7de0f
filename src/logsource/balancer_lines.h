// AWS application and classic load balancer access logs.
#pragma once

#include "logsource/fields.h"
#include "logsource/hit_record.h"

namespace tw {

// Reads the terminated line "[kind] time balancer client:port target:port
// t1 t2 t3 status target-status received sent "METHOD URL PROTOCOL" "agent"
// ..." into the fields of a cleared *hit with cursor: the
// time is the ISO 8601 one as written, in calendar fields,
// the status the balancer's own, the URL the path (and query) of the
// request's absolute URL, the virtual host its host (with the port:
// the caller trims it). The line is split in place. 1 when the line gave
// a time and a URL; 0 for a TCP listener's line ("- - - " for a request)
// or a malformed one.
int ReadLoadBalancerLine(FieldCursor* cursor, char* line, HitRecord* hit);

}  // namespace tw
