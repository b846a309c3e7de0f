// The log source layer: finding the logs of a request, reading their lines,
// recognising their dialect and turning each line into a hit.
#pragma once

#include <cstdint>
#include <ctime>

#include "common/request.h"
#include "common/superlong.h"

namespace tw {

// One parsed request. Text fields point into the layer's line buffer (or its
// full-URL buffer) and stay valid until the next DidudAze_ParseNextLine or
// DidudAze_NextLogFile; each holds at most 243 characters; null = absent.
struct HitRecord {
    char* host;
    struct tm tm;  // local calendar time of the hit, after the GMT correction
    int32_t time;  // seconds since 1970 UTC, GMT correction included
    char* url;
    int32_t status;
    uint32_t bytes;
    char* referrer;
    char* agent;
    char* realm;
    char* user;
};

// Levelled settings of the log source; each takes the value only when
// `level` is at least the level of the value it holds.
void DidudAze_SetLogFormat(const char* text, SourceLevel level);
void DidudAze_SetDateFormat(const char* text, SourceLevel level);
void DidudAze_SetFixGmt(const char* text, SourceLevel level);
// The numeric date order, 1 DMY, 2 DYM, 3 MDY, 4 MYD, 5 YDM, 6 YMD.
int DidudAze_GetDateFormat();

// Opens the layer for the range first..last (both included, time values):
// finds the logs of req->logs and req->accessLog, reads and rewrites the
// summary file. Fills req->summary with the default name when it is empty
// or not a plain file name.
void DidudAze_Init(ReportRequest* req, int32_t first, int32_t last);
// 1 when the log list holds at least one file.
int DidudAze_LogFilesFound();
// Closes the current log and opens the next listed one that overlaps the
// range; 1 when a file is open, 0 when none is left.
int DidudAze_NextLogFile();
// Reads lines of the open log until one is a usable request and fills *hit;
// 0 when the file has no more lines.
int DidudAze_ParseNextLine(HitRecord* hit);
// Closes the current log, if any, and empties the read buffer.
void DidudAze_NextLogFile_Done();
// Frees the log list and the full-URL buffer.
void DidudAze_Uninit();
// Bytes the block reader has read from log files in this run.
SuperLong DidudAze_GetTotalLogBytesRead();
// 1 once a listed file was found to overlap the range.
int DidudAze_LogsInRange();

// Restores every setting, buffer and list of the layer to its initial state
// (closing any open log and freeing the list).
void DidudAze_Reset();

}  // namespace tw
