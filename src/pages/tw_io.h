// Error pages, the page frame and the information pages.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Longest error log message; a longer one is cut to kLogMessageSize - 1.
constexpr int kLogMessageSize = 244;

// Writes error page `number` (1, 2 and 4 to 11 have entries; any other
// number gets the page frame alone), appends its line to the error log,
// releases the request's owned texts and ends the process with status 0.
// Every value from the form, the environment or a file is written escaped.
// A null env or req counts as one with every field empty.
[[noreturn]] void ServerError(int number, const CgiEnvironment* env, ReportRequest* req);

// Appends "[time] message\n" to req->errorLog in one write when errorLog is
// set; local time as %d/%b/%Y:%H:%M:%S. Control characters of the message
// become '?' and a message longer than 243 characters is cut. Any failure
// (empty errorLog, file not openable, short write) is silent.
void LogError(const ReportRequest* req, const char* message);

// Writes the head of a report page: html, head with the escaped title, the
// body tag, the remote-debugging warning; flushes all streams when
// flushToServer is set.
void PrintHead(const ReportRequest* req, const CgiEnvironment* env);

// Writes the page foot (timing line of elapsedSeconds as minutes:seconds
// within the hour, the maker lines, the extra footer unescaped) and closes
// the page. A negative elapsed time shows as 00:00.
void PrintFooter(const ReportRequest* req, int32_t elapsedSeconds);

// Writes the plain-text syntax help of a command-line run.
void CommandLineHelp();

// The about and credits pages: HTML in a CGI run, plain text when
// env->commandLine is set. SCRIPT_NAME links (HTML) or names the command
// to type (text).
void AboutPage(const ReportRequest* req, const CgiEnvironment* env);
void CreditsPage(const ReportRequest* req, const CgiEnvironment* env);

// Writes the remote debugging page (always HTML): when remoteDebugEnabled,
// the lines of req->configFile, escaped, with every password value written
// as eight asterisks.
void RemoteDebug(const ReportRequest* req, const CgiEnvironment* env);

}  // namespace tw
