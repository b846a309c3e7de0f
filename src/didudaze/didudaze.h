// The log source layer: finding the logs of a request, reading their lines,
// recognising their dialect and turning each line into a hit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// ---- Within the layer (didudaze.cpp, log_dir.cpp), tests and fuzz targets.

// Feeds one line, as if read from the open log, through the header detection
// and the parser; 1 with a filled *hit. Lines longer than 1535 bytes are cut.
int DidudAze_FeedLine(const char* line, size_t len, HitRecord* hit);
// Guesses the time value of one line whatever its dialect; 0 or -1: no date.
int32_t DidudAze_GuessLineTime(const char* line, size_t len);
// Computes the epoch window and the GMT offset from the settings and the
// zone now in force (TZ is read again), and forgets memoised conversions.
void DidudAze_SetupTimes();
int32_t DidudAze_GmtOffset();
void DidudAze_SetDebugEnabled(int enabled);
int DidudAze_DebugEnabled();
// No format known and dialect 0, as at the start of every log file.
void DidudAze_ResetFormatState();
int DidudAze_CurLogFormat();
// The format string in force; null when none is known yet.
const char* DidudAze_KnownFormat();

// The log file that the block reader reads: opening closes the previous one
// and empties the block buffer; 0 when the file cannot be opened.
// A file whose first two bytes are the gzip magic (0x1f 0x8b) is read
// decompressed; several gzip members are read one after the other.
int DidudAze_OpenLog(const char* path);
void DidudAze_CloseLog();
// 1 when the open file begins with the gzip magic; the file's position is
// not moved.
int DidudAze_IsCompressedLog(FILE* file);
// The first and last dates of a compressed log, read in one pass from its
// start with the line rules of the date reading of a plain log; both 0
// without a first date. A damaged stream gives the dates of the lines
// before the fault. Returns 0 when the file cannot be opened.
int DidudAze_CompressedLogDates(const char* path, int32_t* first, int32_t* last);
// Next line of the open log through the block reader; returns its length,
// 0 at the end of the file.
int DidudAze_ReadLogLine();

// The line buffer both readers fill (at most 1535 characters).
const char* DidudAze_LineBuf();
// Direct reader over any stream: next non-empty line into the line buffer,
// without its CR/LF; returns its length, 0 at the end of the data.
int ReadLine(FILE* file);
// Discards characters up to and including the next CR or LF.
void ReadRestOfLine(FILE* file);
// Cuts text at its first CR or LF.
void TrimEolChars(char* text);
// Time value of the line in the line buffer, guessed from the shapes of its
// fields; 0 without a date, -1 when the date does not convert. The splitters
// write terminators into the buffer.
int32_t GuessDateTimeFromLine();
// mktime through the memo of local hours; -1 when it fails or does not fit.
int32_t DidudAze_LocalToTime(struct tm* t);

// Field parsers: each reads one zero-terminated field of at most 243
// characters and writes only the calendar fields it recognises.
void ParseEpoch(const char* text, struct tm* t);
void ParseDateTime1(const char* text, struct tm* t);
void ParseDate2(const char* text, struct tm* t);
void ParseDate3(const char* text, struct tm* t);
void ParseDateTime4(const char* text, struct tm* t);
void ParseDate5(char* text, struct tm* t);  // may write a terminator into text
void ParseTime9(const char* text, struct tm* t);
void ParseDateOrTimeTriplet(const char* text, int32_t* triplet);
void GuessDateBestEffort(struct tm* t, const int32_t* triplet);
int IntTotm_year(int year);
// Cuts a host's port: one ':' starts a port; "[addr]:port" gives addr; a
// host with several ':' is an IPv6 address and stays whole.
void TrimPort(char* text);
// Removes one trailing '.'.
void TrimTrailingDot(char* text);

// Restores the log list and the directory search (log_dir.cpp).
void LogDir_Reset();

}  // namespace tw
