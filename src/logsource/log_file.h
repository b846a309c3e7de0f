// Reading the lines of a log: the block reader over a plain or a
// gzip-compressed file, and the direct readers that leave a stream's
// position right after the line.
#pragma once

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>

#include "common/line_reader.h"
#include "common/request.h"
#include "common/superlong.h"

namespace tw {

// One line of a log, without its CR/LF; at most 1535 characters.
struct LineBuf {
    char text[kLineSize];
    int len;
};

// One line of a log read whole, without its CR/LF: at most kMaxLogLineLen
// characters. A usual line stays in own; a longer one is read into heap,
// which grows to the longest line read and is kept for the next ones.
struct LogLine {
    char* text;  // own or heap, terminated; valid until the next read
    int len;
    char* heap;
    size_t heapCap;  // bytes of heap, its terminator counted
    char own[kLineSize];
};

// An empty line; heap is forgotten, not freed (see LogLineRelease).
void LogLineReset(LogLine* line);
// Frees the line's heap and empties it.
void LogLineRelease(LogLine* line);
// Copies len bytes of text into the line (cut at kMaxLogLineLen), so that
// it can be split in place.
void LogLineTake(LogLine* line, const char* text, size_t len);

// The open log of a reader and its block in hand.
struct LogFile {
    BlockBuf block;
    FILE* file;  // a plain log; null when none
    // A gzip-compressed log is read through zlib instead; gzFd is its
    // descriptor, whose position tells how many compressed bytes were read.
    gzFile gz;
    int gzFd;
    int64_t gzBytesCounted;
    SuperLong bytesRead;  // bytes read from log files since the last reset
    int64_t limit;        // bytes a plain file may still give; -1: to its end
    int64_t fileRead;     // bytes read from the open plain file
    // Lines longer than kMaxLogLineLen skipped since the last reset.
    int64_t longLinesSkipped;
};

// The reason code of a match that is neither a regular file nor a
// directory (a FIFO, a device, a socket); every other code is an errno.
constexpr int kNotRegularFile = -1;

// Opens path for reading without ever blocking (a FIFO or a device is never
// read): the descriptor of a regular file with its status in *st, or -1 with
// the reason in *err (an errno, EISDIR for a directory, kNotRegularFile).
int OpenLogFd(const char* path, struct stat* st, int* err);
// The text of a reason of OpenLogFd, as the system words it.
const char* LogSkipReason(int err);

// No file open, nothing read.
void LogFileReset(LogFile* log);
// Opening closes the previous file and empties the block; 0 when the file
// cannot be opened. A file whose first two bytes are the gzip magic
// (0x1f 0x8b) is read decompressed, member after member.
int LogFileOpen(LogFile* log, const char* path);
// The same over a descriptor of OpenLogFd, which the log then owns (closed
// even when 0 is returned); it is read from its start.
int LogFileOpenFd(LogFile* log, int fd);
void LogFileClose(LogFile* log);
// Opens the plain (not compressed) file path for reading length bytes from
// offset start on (length -1: to the end), so that one thread can read one
// piece of a log; 0 when it cannot be opened or is compressed.
int LogFileOpenRange(LogFile* log, const char* path, int64_t start, int64_t length);
// Bytes of the open plain file the lines read so far have taken, from
// where it was opened: what the block reader read from it less what is
// still unread in its block.
int64_t LogFileConsumed(const LogFile* log);
// Next non-empty line of the open log into *line, read whole; returns its
// length, 0 at the end of the file. Lines end at CR or LF; a line longer
// than kMaxLogLineLen is skipped whole and counted in longLinesSkipped.
int LogFileReadLine(LogFile* log, LogLine* line);

// 1 when the open file begins with the gzip magic; its position is kept.
int LogSourceIsCompressedLog(FILE* file);
// Opens the descriptor fd for reading through zlib; the stream then owns
// it (closed on failure too). Null when it cannot be opened.
gzFile OpenCompressedLogFd(int fd);

// Direct readers, a byte at a time, under the line rules of the block
// reader: the next non-empty line into *line; its length, 0 at the end.
// zlib's end and its faults alike end the data.
int ReadLineInto(FILE* file, LineBuf* line);
int ReadCompressedLine(gzFile gz, LineBuf* line);
// Cuts text at its first CR or LF.
void TrimEolChars(char* text);

}  // namespace tw
