// The progress line of a long command-line run: files read, megabytes and
// hits so far, rewritten in place on standard error. It never touches
// standard output (the report may be going there) and stays silent in a CGI
// run and whenever standard error is not a terminal.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/superlong.h"

namespace tw {

// Arms the line for this run: only when commandLine is non-zero and standard
// error is a terminal. Nothing is written yet; a run that ends within its
// first second never shows a line at all.
void ProgressStart(int commandLine);

// As ProgressStart, with the stream, the terminal test and the clock (in
// milliseconds, any fixed origin) given by the caller; for tests.
void ProgressStartOn(FILE* stream, int isTerminal, int commandLine, int64_t nowMs);

// Reports the totals so far. Cheap enough to call for every hit: while the
// line is off it returns at once, and otherwise it reads the clock only once
// per kProgressCallsPerClock calls and writes at most four times a second.
void ProgressUpdate(int32_t files, SuperLong bytes, int32_t hits);
constexpr int32_t kProgressCallsPerClock = 1024;

// As ProgressUpdate at the time nowMs, skipping the call counter; for tests.
void ProgressUpdateAt(int32_t files, SuperLong bytes, int32_t hits, int64_t nowMs);

// A reading on threads: each reader adds what it has read (bytes, and lines
// read as hits) as it goes, from any thread; the main thread, which waits
// for the files in list order, shows the totals with ProgressShowShared (at
// most as often as ProgressUpdate writes). Both cost nothing while the line
// is off (ProgressActive 0).
int ProgressActive();
void ProgressCountShared(int64_t bytes, int32_t hits);
void ProgressShowShared(int32_t files);

// Wipes the line, if one was written, so that what follows on the terminal
// starts on a clean line; then disarms. Safe to call when never started.
void ProgressEnd();

// Restores the initial state (disarmed, nothing written).
void ProgressReset();

}  // namespace tw
