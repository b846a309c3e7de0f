// Where the pieces of a file cut for the threads start. Each piece looks
// for a line feed in its own bytes only, and one with none there starts
// where the next one does: a line that covers many pieces is read through
// once, a piece at a time, instead of once from every piece it covers to
// its far end, which cost many threads far more than one thread reading
// the whole log.
#include "analysis/piece_cuts.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tw {

// A slot holds the piece's start, or: not looked for yet; being looked for
// by a thread; no line feed in the piece's bytes, so that it starts where
// the next piece does.
static constexpr int64_t kCutUnknown = -1;
static constexpr int64_t kCutSearching = -2;
static constexpr int64_t kCutAsNext = -3;
// How long a thread that needs a start another thread is looking for
// sleeps before it looks again: about the time a piece of a long line takes.
static constexpr int kCutWaitMicroseconds = 20;

static int64_t CutOfPiece(PieceCuts* cuts, const FileWork& file, size_t piece);
static int64_t SearchPiece(PieceCuts* cuts, const FileWork& file, size_t piece);
static int64_t NextLineStart(int fd, int64_t from, int64_t to, std::atomic<int64_t>* searched);

void InitPieceCuts(PieceCuts* cuts, const std::vector<FileWork>& files, size_t pieces,
                   int64_t pieceSize) {
    cuts->starts.reset(new std::atomic<int64_t>[pieces]);
    cuts->pieceSize = pieceSize;
    for (const FileWork& file : files) {
        for (size_t at = 0; at < file.pieces; at++)
            cuts->starts[file.firstPiece + at].store(at == 0 ? 0 : kCutUnknown);
    }
}

int64_t PieceStart(PieceCuts* cuts, const FileWork& file, size_t piece) {
    const size_t end = file.firstPiece + file.pieces;
    size_t at = piece;
    int64_t start = file.size;
    for (; at < end; at++) {
        int64_t cut = CutOfPiece(cuts, file, at);
        if (cut != kCutAsNext) {
            start = cut;
            break;
        }
    }
    // Whoever asks for the pieces passed over has the answer at once.
    for (size_t passed = piece; passed < at; passed++)
        cuts->starts[passed].store(start, std::memory_order_release);
    return start;
}

int64_t PieceLength(PieceCuts* cuts, const FileWork& file, size_t piece) {
    int64_t start = PieceStart(cuts, file, piece);
    if (start >= file.size) return 0;
    if (piece + 1 == file.firstPiece + file.pieces) return -1;
    int64_t next = PieceStart(cuts, file, piece + 1);
    return next >= file.size ? -1 : next - start;
}

// The piece's slot, looked for by this thread when no other has done so
// or does so now; waits for the other's answer otherwise.
static int64_t CutOfPiece(PieceCuts* cuts, const FileWork& file, size_t piece) {
    std::atomic<int64_t>& slot = cuts->starts[piece];
    int64_t known = slot.load(std::memory_order_acquire);
    for (;;) {
        if (known == kCutUnknown) {
            if (!slot.compare_exchange_weak(known, kCutSearching, std::memory_order_acq_rel))
                continue;
            int64_t cut = SearchPiece(cuts, file, piece);
            slot.store(cut, std::memory_order_release);
            return cut;
        }
        if (known != kCutSearching) return known;
        std::this_thread::sleep_for(std::chrono::microseconds(kCutWaitMicroseconds));
        known = slot.load(std::memory_order_acquire);
    }
}

// The start of a line within the piece's own bytes, from k times the piece
// size (or the dialect's line) up to the next piece's; kCutAsNext when no
// line feed is there. The last piece looks up to the file's size, and
// starts there when it finds none.
static int64_t SearchPiece(PieceCuts* cuts, const FileWork& file, size_t piece) {
    const int64_t index = static_cast<int64_t>(piece - file.firstPiece);
    const int last = piece + 1 == file.firstPiece + file.pieces;
    int64_t from = index * cuts->pieceSize;
    if (from < file.probeEnd) from = file.probeEnd;
    int64_t to = last ? file.size : (index + 1) * cuts->pieceSize;
    if (to > file.size) to = file.size;
    int64_t start = from < to ? NextLineStart(file.cutFd, from, to, &cuts->bytesSearched) : -1;
    if (start >= 0) return start;
    return last ? file.size : kCutAsNext;
}

// Offset just after the first line feed from from up to to - 1; -1 when
// there is none, or the file cannot be read there.
static int64_t NextLineStart(int fd, int64_t from, int64_t to, std::atomic<int64_t>* searched) {
    // A first look of 1 KiB finds the end of a usual line; a longer line
    // is looked through 16 KiB at a time.
    char buf[16 * 1024];
    int64_t want = 1024;
    for (int64_t pos = from; pos < to; want = sizeof buf) {
        if (want > to - pos) want = to - pos;
        ssize_t got = pread(fd, buf, static_cast<size_t>(want), static_cast<off_t>(pos));
        if (got <= 0) return -1;
        searched->fetch_add(got, std::memory_order_relaxed);
        const void* lf = memchr(buf, '\n', static_cast<size_t>(got));
        if (lf != nullptr) return pos + (static_cast<const char*>(lf) - buf) + 1;
        pos += got;
    }
    return -1;
}

}  // namespace tw
