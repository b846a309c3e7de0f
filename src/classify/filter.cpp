// Domain and file-type filters, the browser-brand test and the internal
// visitor test of access control.
#include "classify/filter.h"

namespace tw {

// ---- access control (internal visitors) ----

// ---- request filters ----

}  // namespace tw
