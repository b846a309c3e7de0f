// The information pages: the syntax help, about and credits.
#pragma once

#include "common/request.h"

namespace tw {

// Writes the one version line of --version, "tallywhirl 1.5".
void VersionLine();

// The about and credits pages: HTML in a CGI run, plain text when
// env->commandLine is set. SCRIPT_NAME links (HTML) or names the command
// to type (text).
void AboutPage(const ReportRequest* req, const CgiEnvironment* env);
void CreditsPage(const ReportRequest* req, const CgiEnvironment* env);

}  // namespace tw
