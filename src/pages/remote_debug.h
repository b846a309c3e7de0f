// The remote debugging page: the configuration file as the program reads
// it, passwords hidden.
#pragma once

#include "common/request.h"

namespace tw {

// Writes the remote debugging page (always HTML): when remoteDebugEnabled,
// the lines of req->configFile, escaped, with every password value written
// as eight asterisks.
void RemoteDebug(const ReportRequest* req, const CgiEnvironment* env);

}  // namespace tw
