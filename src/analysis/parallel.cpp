// Reading the logs of one run on several threads. The files of the list are
// cut into pieces (a compressed file, a small one or one whose dialect the
// first lines do not settle stays whole; a large one is cut just after line
// feeds), and the pieces go to the threads in list order. A thread that
// finishes a piece merges it with the finished neighbours of the same file,
// so that the merging runs on the threads too; the main thread merges each
// file's one remaining share into the run's counts, in list order.
//
// What a one-thread reading decides from what came before is handled here:
// a piece that starts inside a file gets the dialect state the file's first
// lines left (only when no later header line can change it, else the file
// is read again whole); a file is left at its first hit after the range,
// so the pieces after that one count nothing, and the bytes that reading
// would have taken follow from the block size.
#include "analysis/parallel.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/count_hit.h"
#include "analysis/smart_memory.h"
#include "classify/filter.h"
#include "common/alloc.h"
#include "common/run_parts.h"
#include "common/text.h"
#include "didudaze/didudaze.h"
#include "didudaze/log_file.h"
#include "didudaze/log_reader.h"

namespace tw {

// Smallest piece worth a thread: below it the share's set-up and merge
// cost more than the reading saves.
static constexpr int64_t kMinPiece = 4 * 1024;
// Pieces per thread, so that threads that finish early find more work.
static constexpr int64_t kPiecesPerThread = 1;
#if defined(__GLIBC__)
// The library's largest arena heap on 64-bit platforms, and its top pad
// when none is set.
static constexpr int kArenaHeap = 64 * 1024 * 1024;
static constexpr int kUsualTopPad = 128 * 1024;
#endif
// The block size of the log reader: a one-thread reading that leaves a file
// has read whole blocks up to the one holding the end of its last line.
static constexpr int64_t kReadBlock = sizeof(BlockBuf::data);

// One piece of the work and, once read, its results.
struct Piece {
    const char* path;  // the log list's path (lives until DidudAze_Uninit)
    int split;         // 1: one of several pieces of its file
    int index;         // 0 for the first piece of its file
    int64_t start;
    int64_t length;     // -1: to the end of the file
    int64_t probeEnd;   // split files: offset after the line that fixed the dialect
    HitParser* parser;  // split pieces after the first: the state at the start
    AnalysisState share;
    int32_t hitsRead;
    int left;        // a hit after the range was read
    int64_t leftAt;  // split pieces: offset just after the line of that hit
    int64_t bytesRead;
    int headerSeen;      // a header line where it could change the dialect
    int orderDependent;  // a time conversion that the calls before decide
    // As the first piece of a block of finished pieces [this one, last]
    // whose results it holds: kPieceWaiting until read, then idle or being
    // merged; level: the block's level in its file's merge tree.
    int state;
    size_t last;
    int level;
};

static constexpr int kPieceWaiting = 0;
static constexpr int kPieceIdle = 1;
static constexpr int kPieceMerging = 2;
static constexpr int kPieceAbsorbed = 3;

// The files as the log list hands them out, with their pieces.
struct FileWork {
    const char* path;
    // The file the log list opened, held through a descriptor of our own:
    // the pieces open it again through /proc/self/fd, so that a log rotated
    // or renamed while the run reads is still the file that was listed.
    int fd;
    char heldPath[32];
    int64_t size;
    size_t firstPiece;
    size_t pieces;
    int split;
};

// For every piece, the range of pieces of its file.
struct PieceFile {
    size_t first;
    size_t last;
};

struct Pool {
    const ReportRequest* req;
    const AnalysisState* main;
    size_t findLen;
    std::vector<Piece>* pieces;
    std::vector<PieceFile>* files;
    int threads;
    std::mutex lock;
    std::condition_variable changed;
    size_t next;     // the next piece to hand out
    size_t started;  // workers that have taken their arena
};

static void Worker(Pool* pool);
static void TakeArena();
static void ReadInOrder(const ReportRequest* req, AnalysisState* state, size_t findLen,
                        const std::vector<FileWork>& files, int32_t* hitsRead);
static void MergeNeighbours(Pool* pool, size_t first);
static void MergeBlocks(const ReportRequest* req, Piece* earlier, Piece* later, int threads);
static void ReadPiece(const ReportRequest* req, const AnalysisState* main, size_t findLen,
                      Piece* piece);
static int64_t ProbeDialect(const char* path, int64_t within, HitParser** parser);
static void CutFile(FileWork* file, int64_t pieceSize, std::vector<Piece>* pieces);
static int64_t NextLineStart(int fd, int64_t from, int64_t size);
static int IsHeaderLine(const char* line);
static SuperLong AddBytes(SuperLong total, int64_t bytes);
static void HoldListedFile(FileWork* file, int fd);
static void ReleaseHeldFiles(std::vector<FileWork>* files);

int CanReadInParallel(const ReportRequest* req, const AnalysisState* state, int threads) {
    // The field splitter carries over from one line, and one file, to the
    // next unless the format sets it first; the built-in formats all do.
    const char* site = DidudAze_SiteLogFormat();
    if (site != nullptr && (site[0] == '\0' || strchr("STC", site[0]) == nullptr)) return 0;
    return threads > 1 && req->debug == 0 && state->dnsMode == 0 &&
           SmartMemoryMaxBytesToAllocate() == 0 && req->findPattern == 0;
}

void ReadLogsInParallel(const ReportRequest* req, AnalysisState* state, size_t findLen, int threads,
                        int32_t* hitsRead) {
    *hitsRead = 0;
#if defined(__GLIBC__)
    // Each thread allocates from an arena of its own, and the library's
    // moving threshold keeps large blocks (the tables a merge outgrows) in
    // those arenas once freed, where no other thread can use them: a fixed
    // threshold hands their memory back. About a tenth of the peak of a run
    // with a text per line.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // A thread's arena heap is made writable a page at a time as it grows,
    // and each such step changes the process's mappings, which stops the
    // other threads and their page faults for a moment: some 30,000 steps
    // on a 4M-line log with eight threads. While the threads make their
    // arenas, a top pad as large as a heap has each one made writable
    // whole (address space only: a page takes memory when first written);
    // the usual pad after lets them give freed memory back as before.
    mallopt(M_TOP_PAD, kArenaHeap);
#endif
    PartHelpers helpers(threads, TakeArena);
    // The filters cut their lists on first use; that happens here, before
    // any thread can use them.
    NotFilteredDomain(req, ".");
    NotFilteredFileType(req, ".");

    std::vector<FileWork> files;
    int64_t splittable = 0;
    LogStep step;
    while (DidudAze_NextLogItem(&step)) {
        if (!step.opened) continue;
        const LogFile* open = &DefaultLogReader()->file;
        FileWork file = {};
        file.path = step.item->path;
        file.fd = -1;
        struct stat st;
        if (open->file != nullptr && fstat(fileno(open->file), &st) == 0) {
            file.size = static_cast<int64_t>(st.st_size);
            splittable += file.size;
        }
        HoldListedFile(&file, open->file != nullptr ? fileno(open->file) : open->gzFd);
        files.push_back(file);
    }
    DidudAze_NextLogFile_Done();
    // The vector no longer grows: the held paths stay where they are.
    for (FileWork& file : files) {
        if (file.fd >= 0) file.path = file.heldPath;
    }

    int64_t pieceSize = splittable / (threads * kPiecesPerThread);
    if (pieceSize < kMinPiece) pieceSize = kMinPiece;
    std::vector<Piece> pieces;
    for (FileWork& file : files) CutFile(&file, pieceSize, &pieces);
    std::vector<PieceFile> pieceFiles(pieces.size());
    for (const FileWork& file : files) {
        for (size_t i = 0; i < file.pieces; i++) {
            pieceFiles[file.firstPiece + i] = {file.firstPiece, file.firstPiece + file.pieces - 1};
        }
    }

    Pool pool;
    pool.req = req;
    pool.main = state;
    pool.findLen = findLen;
    pool.pieces = &pieces;
    pool.files = &pieceFiles;
    pool.threads = threads;
    pool.next = 0;
    pool.started = 0;
    std::vector<std::thread> workers;
    size_t count = static_cast<size_t>(threads) < pieces.size() ? threads : pieces.size();
    for (size_t i = 0; i < count; i++) {
        try {
            workers.emplace_back(Worker, &pool);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started do the work
        }
    }
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.changed.wait(hold, [&pool, &workers] { return pool.started == workers.size(); });
    }
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kUsualTopPad);
#endif
    // Without any, this thread reads every piece before it gathers them.
    if (workers.empty()) Worker(&pool);

    // The files' results gather in a local record first: should any of them
    // depend on the order of the library's time conversions, the run is
    // read again on one thread from a clean state.
    AnalysisState gathered;
    InitShare(&gathered, state);
    int32_t gatheredHits = 0;
    int64_t gatheredBytes = 0;
    int orderDependent = 0;
    for (FileWork& file : files) {
        // The file is done when one idle block holds all its pieces.
        Piece* root = &pieces[file.firstPiece];
        size_t lastPiece = file.firstPiece + file.pieces - 1;
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            pool.changed.wait(hold, [root, lastPiece] {
                return root->state == kPieceIdle && root->last == lastPiece;
            });
        }
        if (root->headerSeen) {
            // A header line may change the dialect after the first piece
            // started: read the file again, whole, on this thread.
            DiscardShare(&root->share);
            Piece whole = {};
            whole.path = file.path;
            whole.length = -1;
            ReadPiece(req, state, findLen, &whole);
            *root = whole;
            file.split = 0;
        }
        if (root->orderDependent) orderDependent = 1;
        if (&file == &files.front()) {
            // Into the empty record the first share moves as it is.
            DiscardShare(&gathered);
            gathered = root->share;
            memset(&root->share, 0, sizeof root->share);
        } else {
            MergeCountsOnThreads(&gathered, &root->share, req, threads);
        }
        gatheredHits += root->hitsRead;
        int64_t fileBytes = root->bytesRead;
        if (file.split && root->left) {
            // A file that grew since it was measured is read beyond its size.
            int64_t end = root->leftAt > file.size ? root->leftAt : file.size;
            int64_t taken = (root->leftAt + kReadBlock - 1) / kReadBlock * kReadBlock;
            fileBytes = taken < end ? taken : end;
        }
        gatheredBytes += fileBytes;
    }
    for (std::thread& worker : workers) worker.join();
    if (orderDependent) {
        DiscardShare(&gathered);
        ReadInOrder(req, state, findLen, files, hitsRead);
        ReleaseHeldFiles(&files);
        return;
    }
    ReleaseHeldFiles(&files);
    MergeCountsOnThreads(state, &gathered, req, threads);
    *hitsRead = gatheredHits;
    DefaultLogReader()->file.bytesRead =
        AddBytes(DefaultLogReader()->file.bytesRead, gatheredBytes);
}

// The allocator gives a thread its arena at the thread's first allocation.
// (volatile: the compiler drops an allocation that nothing uses).
static void TakeArena() {
    void* volatile block = malloc(1);
    free(block);
}

// The one-thread reading over the files already listed, through the
// default reader, whose time memo is the one a one-thread run goes on with.
static void ReadInOrder(const ReportRequest* req, AnalysisState* state, size_t findLen,
                        const std::vector<FileWork>& files, int32_t* hitsRead) {
    *hitsRead = 0;
    HitRecord hit;
    for (const FileWork& file : files) {
        DidudAze_ResetFormatState();
        if (!DidudAze_OpenLog(file.path)) continue;
        while (DidudAze_ParseNextLine(&hit)) {
            (*hitsRead)++;
            if (hit.time < state->startTime) continue;
            if (hit.time > state->endTime) break;
            CountHit(req, state, &hit, findLen);
        }
        DidudAze_CloseLog();
    }
}

static void Worker(Pool* pool) {
    TakeArena();
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->started++;
    }
    pool->changed.notify_all();
    for (;;) {
        Piece* piece;
        {
            std::lock_guard<std::mutex> hold(pool->lock);
            if (pool->next >= pool->pieces->size()) return;
            piece = &(*pool->pieces)[pool->next++];
        }
        ReadPiece(pool->req, pool->main, pool->findLen, piece);
        free(piece->parser);
        piece->parser = nullptr;
        MergeNeighbours(pool, static_cast<size_t>(piece - pool->pieces->data()));
        pool->changed.notify_all();
    }
}

// Piece i has just been read. The blocks of a file are those of a binary
// tree over its pieces: a block of level k starts at a multiple of 2^k
// (counted from the file's first piece) and holds up to 2^k pieces, and it
// merges only with its sibling, once that is idle and of the same level.
// So the last merges join halves of the file rather than the whole file
// so far with one more piece, and the merges of a level run side by side.
// Whoever makes a block idle looks at its sibling under the lock, so no two
// idle siblings are left.
static void MergeNeighbours(Pool* pool, size_t i) {
    std::vector<Piece>& pieces = *pool->pieces;
    const PieceFile& file = (*pool->files)[i];
    const size_t count = file.last - file.first + 1;
    std::unique_lock<std::mutex> hold(pool->lock);
    Piece* block = &pieces[i];
    block->state = kPieceIdle;
    block->last = i;
    block->level = 0;
    for (;;) {
        size_t at = static_cast<size_t>(block - pieces.data()) - file.first;
        // A block with no sibling after it holds what its parent would.
        while ((at >> block->level & 1) == 0 && at + (size_t{1} << block->level) >= count &&
               (size_t{1} << block->level) < count) {
            block->level++;
        }
        size_t span = size_t{1} << block->level;
        if (at == 0 && span >= count) return;  // the whole file
        Piece* earlier;
        Piece* later;
        if ((at >> block->level & 1) == 0) {
            earlier = block;
            later = &pieces[file.first + at + span];
        } else {
            earlier = &pieces[file.first + at - span];
            later = block;
        }
        Piece* sibling = earlier == block ? later : earlier;
        if (sibling->state != kPieceIdle || sibling->level != block->level) return;
        earlier->state = kPieceMerging;
        later->state = kPieceMerging;
        hold.unlock();
        MergeBlocks(pool->req, earlier, later, pool->threads);
        hold.lock();
        earlier->last = later->last;
        earlier->level++;
        later->state = kPieceAbsorbed;
        earlier->state = kPieceIdle;
        block = earlier;
        pool->changed.notify_all();
    }
}

// Folds the block that follows into the one before it, within one file:
// nothing of a file after its first hit beyond the range counts.
static void MergeBlocks(const ReportRequest* req, Piece* earlier, Piece* later, int threads) {
    if (earlier->left || earlier->headerSeen) {
        DiscardShare(&later->share);
        return;
    }
    MergeCountsOnThreads(&earlier->share, &later->share, req, threads);
    earlier->hitsRead += later->hitsRead;
    earlier->bytesRead += later->bytesRead;
    earlier->left = later->left;
    earlier->leftAt = later->leftAt;
    earlier->headerSeen = later->headerSeen;
    earlier->orderDependent |= later->orderDependent;
}

// The reading loop of the one-thread driver over one piece, into the
// piece's own reader and share.
static void ReadPiece(const ReportRequest* req, const AnalysisState* main, size_t findLen,
                      Piece* piece) {
    InitShare(&piece->share, main);
    auto* reader = static_cast<LogReader*>(CheckedCalloc(1, sizeof(LogReader)));
    LogReader_Reset(reader);
    int opened = piece->split
                     ? LogFile_OpenRange(&reader->file, piece->path, piece->start, piece->length)
                     : LogFile_Open(&reader->file, piece->path);
    if (opened) {
        if (piece->parser != nullptr) {
            reader->parser = *piece->parser;
            reader->parser.time.orderDependent = 0;
        }
        HitRecord hit;
        for (;;) {
            ClearHit(&hit);
            if (LogFile_ReadLine(&reader->file, &reader->line) == 0) break;
            if (piece->split && IsHeaderLine(reader->line.text) &&
                (piece->index > 0 || LogFile_Consumed(&reader->file) > piece->probeEnd)) {
                piece->headerSeen = 1;
                break;
            }
            if (!ParseHitLine(&reader->parser, reader->line.text, &hit)) continue;
            piece->hitsRead++;
            if (hit.time < main->startTime) continue;
            if (hit.time > main->endTime) {
                piece->left = 1;
                piece->leftAt = piece->start + LogFile_Consumed(&reader->file);
                break;
            }
            CountHit(req, &piece->share, &hit, findLen);
        }
    }
    if (reader->parser.time.orderDependent != 0) piece->orderDependent = 1;
    SuperLong read = reader->file.bytesRead;
    piece->bytesRead = static_cast<int64_t>(read.high) * 1000000000 + read.low;
    LogFile_Close(&reader->file);
    free(reader);
}

// A file worth cutting is cut after line feeds near every multiple of the
// piece size; the rest stay whole.
static void CutFile(FileWork* file, int64_t pieceSize, std::vector<Piece>* pieces) {
    file->firstPiece = pieces->size();
    Piece whole = {};
    whole.path = file->path;
    whole.length = -1;
    HitParser* parser = nullptr;
    int64_t probeEnd = -1;
    if (file->size >= 2 * pieceSize) probeEnd = ProbeDialect(file->path, pieceSize, &parser);
    int fd = probeEnd >= 0 ? open(file->path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        free(parser);
        pieces->push_back(whole);
        file->pieces = 1;
        return;
    }
    std::vector<int64_t> cuts;
    int64_t from = probeEnd;
    for (int64_t target = pieceSize; target < file->size; target += pieceSize) {
        int64_t cut = NextLineStart(fd, target > from ? target : from, file->size);
        if (cut < 0 || cut >= file->size) break;
        if (!cuts.empty() && cut <= cuts.back()) continue;
        cuts.push_back(cut);
        from = cut;
    }
    close(fd);
    file->split = cuts.empty() ? 0 : 1;
    int64_t start = 0;
    for (size_t i = 0; i <= cuts.size(); i++) {
        Piece piece = whole;
        piece.split = file->split;
        piece.index = static_cast<int>(i);
        piece.start = start;
        piece.length = i < cuts.size() ? cuts[i] - start : -1;
        piece.probeEnd = probeEnd;
        if (i > 0) {
            piece.parser = static_cast<HitParser*>(CheckedCalloc(1, sizeof(HitParser)));
            *piece.parser = *parser;
        }
        pieces->push_back(piece);
        if (i < cuts.size()) start = cuts[i];
    }
    free(parser);
    file->pieces = cuts.size() + 1;
}

// Reads the file's first lines, as the one-thread reader would, until the
// dialect is known; returns the offset just after that line and the parser
// state there, or -1 when the file is better read whole: no dialect within
// the first `within` bytes, or a format whose field splitter carries over
// from one line to the next.
static int64_t ProbeDialect(const char* path, int64_t within, HitParser** parser) {
    *parser = nullptr;
    auto* reader = static_cast<LogReader*>(CheckedCalloc(1, sizeof(LogReader)));
    LogReader_Reset(reader);
    int64_t end = -1;
    if (LogFile_Open(&reader->file, path) && reader->file.file != nullptr) {
        HitRecord hit;
        while (LogFile_ReadLine(&reader->file, &reader->line) != 0) {
            ParseHitLine(&reader->parser, reader->line.text, &hit);
            int64_t consumed = LogFile_Consumed(&reader->file);
            if (reader->parser.format.formatKnown) {
                end = consumed;
                break;
            }
            if (consumed > within) break;
        }
    }
    LogFile_Close(&reader->file);
    if (end >= 0) {
        // A splitter code sets the splitter for the rest of the line and the
        // lines after; only a format that sets it before its first field
        // reads every line alike whatever came before.
        const char* format = reader->parser.format.knownFormat;
        if (format[0] == '\0' || strchr("STC", format[0]) == nullptr) end = -1;
    }
    if (end >= 0) {
        *parser = static_cast<HitParser*>(CheckedCalloc(1, sizeof(HitParser)));
        **parser = reader->parser;
    }
    free(reader);
    return end;
}

// Offset just after the first line feed at or after from; -1 when none
// comes before size.
static int64_t NextLineStart(int fd, int64_t from, int64_t size) {
    char buf[16 * 1024];
    for (int64_t pos = from; pos < size;) {
        ssize_t got = pread(fd, buf, sizeof buf, static_cast<off_t>(pos));
        if (got <= 0) return -1;
        const void* lf = memchr(buf, '\n', static_cast<size_t>(got));
        if (lf != nullptr) return pos + (static_cast<const char*>(lf) - buf) + 1;
        pos += got;
    }
    return -1;
}

// The lines the dialect detection takes as headers.
static int IsHeaderLine(const char* line) {
    return line[0] == '#' || (line[0] == '!' && line[1] == '!') || strncmp(line, "format=", 7) == 0;
}

static SuperLong AddBytes(SuperLong total, int64_t bytes) {
    while (bytes > 0) {
        uint32_t part = bytes > 1000000000 ? 1000000000u : static_cast<uint32_t>(bytes);
        total = SuperLongAdd(total, part);
        bytes -= part;
    }
    return total;
}

// Keeps a descriptor of the file the log list opened, when the system can
// name it again through /proc/self/fd as the same file; otherwise the pieces
// open the listed path.
static void HoldListedFile(FileWork* file, int fd) {
    if (fd < 0) return;
    int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return;
    FormatText(file->heldPath, "/proc/self/fd/%d", held);
    struct stat viaFd;
    struct stat viaPath;
    if (fstat(held, &viaFd) == 0 && stat(file->heldPath, &viaPath) == 0 &&
        viaFd.st_dev == viaPath.st_dev && viaFd.st_ino == viaPath.st_ino) {
        file->fd = held;
        return;
    }
    close(held);
    file->heldPath[0] = '\0';
}

static void ReleaseHeldFiles(std::vector<FileWork>* files) {
    for (FileWork& file : *files) {
        if (file.fd >= 0) close(file.fd);
        file.fd = -1;
    }
}

}  // namespace tw
