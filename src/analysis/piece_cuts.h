// Where the pieces of a file cut for the threads (analysis/parallel) start:
// each start is looked for as a thread first needs it, by one thread only,
// and a line longer than many pieces is looked through once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/piece_files.h"

namespace tw {

// The starts of the pieces of every file of a reading, in list order.
struct PieceCuts {
    std::unique_ptr<std::atomic<int64_t>[]> starts;
    int64_t pieceSize = 0;
    // Bytes read in looking for the starts, over all threads.
    std::atomic<int64_t> bytesSearched{0};
};

// Makes the cuts of files' pieces (pieces in all, each file's from its
// firstPiece): every start unknown but each file's first, at 0.
void InitPieceCuts(PieceCuts* cuts, const std::vector<FileWork>& files, size_t pieces,
                   int64_t pieceSize);

// The offset piece k of the split file starts at: just after the first
// line feed at or after k times the piece size and after the line that
// fixed the dialect (file.probeEnd); the first piece at 0. The file's size
// when no line feed follows (the piece is then empty). Safe on any number
// of threads at once; every thread gets the same answer.
int64_t PieceStart(PieceCuts* cuts, const FileWork& file, size_t piece);

// The bytes of a piece of a split file: up to the next piece's start; -1,
// to the end of the file (which may have grown since it was measured), for
// the last piece with lines in it; 0 for a piece with no line of its own.
int64_t PieceLength(PieceCuts* cuts, const FileWork& file, size_t piece);

}  // namespace tw
