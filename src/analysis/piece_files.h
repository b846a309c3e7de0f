// The files of a reading on threads (analysis/parallel): how each is held
// from the listing to its last piece, and how a piece opens it.
#pragma once

#include <cstdint>
#include <vector>

#include "logsource/log_file.h"
#include "logsource/log_reader.h"
#include "logsource/parse_line.h"

namespace tw {

// The files as the log list hands them out.
struct FileWork {
    const char* path;
    // The file the log list opened, held through a descriptor of our own
    // while the descriptor limit leaves room: the pieces open it again
    // through /proc/self/fd, so that a log rotated or renamed while the run
    // reads is still the file that was listed. Beyond that room a piece
    // opens the path and reads it only when it is still that file (dev,
    // ino), so that no run over thousands of logs holds one descriptor each.
    int fd;
    char heldPath[32];
    uint64_t dev;
    uint64_t ino;
    int64_t size;
    int split;          // 1: cut in several pieces
    int chunked;        // 1: compressed, decoded on one thread and counted on several
    int64_t probeEnd;   // split files: offset after the line that fixed the dialect
    HitParser* parser;  // split files: the parser state there
    int cutFd;          // split files: the descriptor the cuts are looked for through
    size_t firstPiece;
    size_t pieces;
    size_t firstStretch;  // its first stretch, which ends up holding the file
    ReadingNote* note;    // where every piece's reading tells what it found
};

// 1 for the lines the dialect detection takes as headers.
int IsHeaderLine(const char* line);
// The listed files the reader may hold: a quarter of the descriptor limit.
int HeldFilesAllowed();
// Keeps a descriptor of the file the log list opened while *held allows one
// more; otherwise the pieces open the listed path.
void HoldListedFile(FileWork* file, int fd, int* held);
// Opens the piece's file (the whole file when it is not split); 0 when it
// cannot be had as the listed file.
int OpenPiece(const FileWork& file, LogFile* log, int64_t start, int64_t length);
// 1 when the log's open file is the one the log list handed out.
int IsListedFile(const FileWork& file, const LogFile* log);
// A descriptor of the file, opened by its path: -1 when it cannot be opened
// or another file has taken the path since the listing.
int OpenListedFd(const FileWork& file);
// A reader of its own for a piece, reading under settings; freed by
// FreePieceReader once its file is closed.
LogReader* NewPieceReader(const ReaderSettings* settings);
void FreePieceReader(LogReader* reader);
// Closes every descriptor held for files.
void ReleaseHeldFiles(std::vector<FileWork>* files);

}  // namespace tw
