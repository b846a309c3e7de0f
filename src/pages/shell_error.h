// The one line on standard error that tells a script why a run from a shell
// failed, beside the page that tells the reader.
#pragma once

#include <cstddef>

#include "common/request.h"

namespace tw {

// Exit status of a shell run whose request failed; a CGI run exits 0.
constexpr int kShellErrorStatus = 2;
// Room for a cause: two paths and a few words.
constexpr int kErrorCauseSize = 2 * kPathSize + 64;
// Room for a whole line: prefix, heading and cause.
constexpr int kErrorLineSize = kErrorCauseSize + 128;

// The heading of error page `number` as the page shows it, as plain text;
// "" for a number without an entry.
const char* ErrorHeading(int number);

// The cause of error page `number` that the request names: the account
// (2, 4, 5), the file (9, 10), the two dates (7), the patterns (11); ""
// where it names none. Never the password. Cut at size - 1 characters.
void ErrorCauseOf(char* dst, size_t size, int number, const ReportRequest* req);

// Sets the cause that the next error line names instead of the request's
// own (a refused date item, say); null or "" clears it. Cut at
// kErrorCauseSize - 1 characters.
void SetErrorCause(const char* cause);

// Builds "tallywhirl: error N: HEADING (CAUSE)\n" into dst: no ": HEADING"
// for an empty heading, no " (CAUSE)" for an empty cause; every control
// character of heading and cause becomes '?'. A line that does not fit is
// cut and still ends in its line break.
void FormatErrorLine(char* dst, size_t size, int number, const char* heading, const char* cause);

// The cause the error line of page `number` names: the one set by
// SetErrorCause, or else the request's own (ErrorCauseOf).
void ErrorLineCause(char* dst, size_t size, int number, const ReportRequest* req);

// Writes the line of error page `number` to standard error in one write,
// with the cause set by SetErrorCause or else the request's own.
void WriteErrorPageLine(int number, const ReportRequest* req);
// Writes a line with the given heading and cause to standard error.
void WriteErrorLine(int number, const char* heading, const char* cause);

// Forgets the cause set by SetErrorCause.
void ShellErrorReset();

}  // namespace tw
