// Reading the lines of a log: the block reader over a plain or a
// compressed file, and the direct reader that leaves a stream's position
// right after the line.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "common/line_reader.h"
#include "common/request.h"
#include "common/superlong.h"
#include "logsource/compressed_reading.h"
#include "logsource/reading_note.h"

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
    // A compressed log is read through its decoder instead; the compressed
    // bytes it read are counted into bytesRead.
    CompressedReading* packed;
    // Or a stretch of text already in memory (a part of a decoded log
    // handed to a counting thread), which the log does not own.
    const unsigned char* text;
    size_t textLeft;
    // Why the reading of the open file stopped before its end (an errno, a
    // reason code of decoder.h); 0 none.
    int readFault;
    // Where the reading tells the log list what it found, when the file is
    // closed; null when nobody asks.
    ReadingNote* note;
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
// cannot be opened. A file that begins with the magic bytes of gzip, xz,
// zstd or bzip2 is read decompressed, whatever its name.
int LogFileOpen(LogFile* log, const char* path);
// The same over a descriptor of OpenLogFd, which the log then owns (closed
// even when 0 is returned); it is read from its start.
int LogFileOpenFd(LogFile* log, int fd);
// Closing tells the note, if any, what the reading found (see ReadingNote);
// a compressed log whose end the note wants is decoded to its end first.
void LogFileClose(LogFile* log);
// The descriptor of the open file; -1 when none.
int LogFileDescriptor(const LogFile* log);
// Opens the plain (not compressed) file path for reading length bytes from
// offset start on (length -1: to the end), so that one thread can read one
// piece of a log; 0 when it cannot be opened or is compressed.
int LogFileOpenRange(LogFile* log, const char* path, int64_t start, int64_t length);
// Reads len bytes of text at text as the log's content, which must stay
// in place until the log is closed; Consumed counts from its start.
void LogFileOpenText(LogFile* log, const unsigned char* text, size_t len);
// Reads the next block of the open log into log->block, for a reader that
// cuts the text itself; 0 at the end, or at a fault (readFault says why).
int LogFileNextBlock(LogFile* log);
// Bytes of the open plain file the lines read so far have taken, from
// where it was opened: what the block reader read from it less what is
// still unread in its block.
int64_t LogFileConsumed(const LogFile* log);
// Next non-empty line of the open log into *line, read whole; returns its
// length, 0 at the end of the file. Lines end at CR or LF; a line longer
// than kMaxLogLineLen is skipped whole and counted in longLinesSkipped.
// A read error or a fault in compressed data ends the file as its end
// does, after the lines before it; readFault then says why.
int LogFileReadLine(LogFile* log, LogLine* line);

// 1 when the open file begins with the magic bytes of a compressed form;
// its position is kept.
int LogSourceIsCompressedLog(FILE* file);

// The direct reader, a byte at a time, under the line rules of the block
// reader: the next non-empty line into *line; its length, 0 at the end.
int ReadLineInto(FILE* file, LineBuf* line);
// Cuts text at its first CR or LF.
void TrimEolChars(char* text);

}  // namespace tw
