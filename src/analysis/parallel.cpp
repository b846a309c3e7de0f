// Reading the logs of one run on several threads. The files of the list are
// cut into pieces (a compressed file, a small one or one whose dialect the
// first lines do not settle stays whole; a large one is cut just after line
// feeds, each cut found by the first thread that needs it), and the threads
// take stretches of consecutive pieces, each read with one reader into one
// share, in list order. A thread with nothing left to take splits off the
// back half of what a stretch of another thread has not reached yet, so
// that a thread slowed down (by the machine's other work, say) leaves its
// work to the others and every thread ends at about the same time. The
// thread that finishes the last stretch of a file merges the file's shares,
// all in one go and on the helper threads too; the main thread merges each
// file's one remaining share into the run's counts, in list order.
//
// What a one-thread reading decides from what came before is handled here:
// a stretch that starts inside a file gets the dialect state the file's
// first lines left (only when no later header line can change it, else the
// file is read again whole); a file is left at its first hit after the
// range, so the stretches after that one count nothing, and the bytes that
// reading would have taken follow from the block size.
#include "analysis/parallel.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/compressed_chunks.h"
#include "analysis/count_hit.h"
#include "analysis/piece_cuts.h"
#include "analysis/piece_files.h"
#include "analysis/smart_memory.h"
#include "classify/filter.h"
#include "common/alloc.h"
#include "common/progress.h"
#include "common/run_parts.h"
#include "common/text.h"
#include "logsource/log_file.h"
#include "logsource/log_list.h"
#include "logsource/log_reader.h"
#include "logsource/log_source.h"

namespace tw {

// Smallest piece worth cutting.
static constexpr int64_t kMinPiece = int64_t{4} * 1024;
// A thread's first stretch of a large file is this many pieces, so that a
// split can hand on a part of it, and the last piece a thread reads, which
// nothing can split, is short; fewer pieces left the threads waiting
// longer for the last one at the end, and more were no better (figures in
// bench/figures-from-code.md).
static constexpr int64_t kPiecesPerStretch = 64;
// The block size of the log reader: a one-thread reading that leaves a file
// has read whole blocks up to the one holding the end of its last line.
static constexpr int64_t kReadBlock = sizeof(BlockBuf::data);

// A stretch of consecutive pieces of one file, read by one thread into one
// share; the file's first stretch ends up holding the results of them all.
// The share is allocated by the thread that reads it, in that thread's
// arena, and the reader counts the stretch's lines in a local until the
// end: both are written on every hit, and with the shares side by side in
// the array of stretches the threads spent much more time in CountHit
// (the cores taking each other's cache lines). A page per stretch in the
// array did as well, but cost a page for each file of a run over
// thousands of small logs.
struct Stretch {
    size_t file;
    size_t first;  // its first piece
    // The pieces not yet read: the next one in the high word, the end in
    // the low one. The reader takes the next one; a split moves the end.
    std::atomic<uint64_t> todo;
    AnalysisState* share;  // null until the stretch is first read
    int32_t hitsRead;
    int left;        // a hit after the range was read
    int64_t leftAt;  // split files: offset just after the line of that hit
    int64_t bytesRead;
    int64_t longLinesSkipped;
    int headerSeen;      // a header line where it could change the dialect
    int lost;            // its file could not be opened as the listed one
    int orderDependent;  // a time conversion that the calls before decide
    // kStretchReading until read, then idle or being merged; the stretches
    // of a file are linked in file order.
    int state;
    Stretch* after;
};

static constexpr int kStretchReading = 0;
static constexpr int kStretchIdle = 1;
static constexpr int kStretchMerging = 2;
static constexpr int kStretchAbsorbed = 3;

struct Pool {
    const ReportRequest* req;
    LogSource* source;               // for the files gone since the listing
    const ReaderSettings* settings;  // the log source's, for every reader
    const AnalysisState* main;
    size_t findLen;
    std::vector<FileWork>* files;
    PieceCuts* cuts;
    // One stretch at most per piece; the first ones are handed out in
    // order, the rest are made by splits.
    std::vector<Stretch>* stretches;
    int threads;
    int chunkThreads;  // the threads each compressed file read in chunks has
    std::mutex lock;
    std::condition_variable changed;
    size_t next;     // the next of the first stretches to hand out
    size_t firsts;   // the first stretches
    size_t made;     // stretches made so far
    size_t started;  // workers that have tried to take their arena
    size_t working;  // those of them that have one and take stretches
    // Set when the run reads one file, whose merge is then the lists' last.
    const HeadRows* const* heads;
};

static uint64_t Todo(uint64_t next, uint64_t end) {
    return next << 32 | end;
}
static uint64_t TodoNext(uint64_t todo) {
    return todo >> 32;
}
static uint64_t TodoEnd(uint64_t todo) {
    return todo & 0xffffffffu;
}

// What the main thread gathers of the files' results, in list order.
struct Gathered {
    AnalysisState counts;
    int32_t hits = 0;
    int64_t bytes = 0;
    int64_t longLinesSkipped = 0;
    int orderDependent = 0;
};

static int64_t ListFilesToRead(LogSource* source, std::vector<FileWork>* files);
static int64_t CutFiles(const ReaderSettings* settings, std::vector<FileWork>* files,
                        int64_t splittable, int threads, size_t* pieces);
static int ChooseChunkedFiles(std::vector<FileWork>* files, int threads);
static void ReadChunkedStretch(Pool* pool, Stretch* stretch);
static size_t MakeFirstStretches(std::vector<FileWork>* files, std::vector<Stretch>* stretches);
static void StartWorkers(Pool* pool, size_t count, std::vector<std::thread>* workers);
static void GatherFile(Pool* pool, FileWork* file, int firstFile, Gathered* gathered);
static void Worker(Pool* pool);
static void TakeStretches(Pool* pool);
static int TakeArena();
static void ReadInOrder(const ReportRequest* req, LogSource* source, AnalysisState* state,
                        size_t findLen, const std::vector<FileWork>& files, int32_t* hitsRead);
static Stretch* SplitStretch(Pool* pool);
static void MergeWhenFileRead(Pool* pool, Stretch* stretch);
static void ReadStretch(Pool* pool, Stretch* stretch);
static void ReadFileAgainWhole(Pool* pool, FileWork* file, Stretch* root);
static int TakePiece(Stretch* stretch, size_t* piece);
static int64_t ProbeDialect(const ReaderSettings* settings, const FileWork& file, int64_t within,
                            HitParser** parser);
static void CutFile(const ReaderSettings* settings, FileWork* file, size_t firstPiece,
                    int64_t pieceSize, int64_t probeWithin);
static SuperLong AddBytes(SuperLong total, int64_t bytes);

// What a reader has added to the progress line so far.
struct PieceShown {
    int64_t bytes = 0;
    int32_t hits = 0;
};
// How often the waiting main thread looks at the progress line.
static constexpr int kProgressWaitMs = 250;

// Adds what the reader has read since it last did to the progress line.
static void ShowPieceRead(const LogReader* reader, int32_t hitsRead, PieceShown* shown) {
    if (!ProgressActive()) return;
    const SuperLong read = reader->file.bytesRead;
    const int64_t bytes = static_cast<int64_t>(read.high) * 1000000000 + read.low;
    ProgressCountShared(bytes - shown->bytes, hitsRead - shown->hits);
    shown->bytes = bytes;
    shown->hits = hitsRead;
}

int CanReadInParallel(const ReportRequest* req, const AnalysisState* state, int threads) {
    return threads > 1 && req->debug == 0 && state->dnsMode == DnsMode::kOff &&
           SmartMemoryMaxBytesToAllocate() == 0 && req->findPattern == 0;
}

void ReadLogsInParallel(const ReportRequest* req, LogSource* source, AnalysisState* state,
                        size_t findLen, int threads, int32_t* hitsRead,
                        const HeadRows* const* heads) {
    *hitsRead = 0;
    threads = ThreadsWithinAddressSpace(threads);
    // The filters cut their lists on first use; that happens here, before
    // any thread can use them.
    NotFilteredDomain(req, ".");
    NotFilteredFileType(req, ".");

    std::vector<FileWork> files;
    int64_t splittable = ListFilesToRead(source, &files);
    const int chunkThreads = ChooseChunkedFiles(&files, threads);
    size_t pieces = 0;
    int64_t pieceSize = CutFiles(&source->settings, &files, splittable, threads, &pieces);
    PieceCuts cuts;
    InitPieceCuts(&cuts, files, pieces, pieceSize);
    std::vector<Stretch> stretches(pieces);
    size_t firsts = MakeFirstStretches(&files, &stretches);

    Pool pool;
    pool.req = req;
    pool.source = source;
    pool.settings = &source->settings;
    pool.main = state;
    pool.findLen = findLen;
    pool.files = &files;
    pool.cuts = &cuts;
    pool.stretches = &stretches;
    pool.threads = threads;
    pool.chunkThreads = chunkThreads;
    pool.next = 0;
    pool.firsts = firsts;
    pool.made = firsts;
    pool.started = 0;
    pool.working = 0;
    pool.heads = files.size() == 1 ? heads : nullptr;
    std::vector<std::thread> workers;
    StartWorkers(&pool, static_cast<size_t>(threads) < pieces ? threads : pieces, &workers);
    // The merges' helpers start while the workers read: the first merge
    // comes long after (a RunParts before they are there starts threads
    // of its own).
    PartHelpers helpers(threads, TakeArena);
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.changed.wait(hold, [&pool, &workers] { return pool.started == workers.size(); });
    }
    // Without any, this thread reads every piece before it gathers them.
    if (pool.working == 0) TakeStretches(&pool);

    // The files' results gather in a local record first: should any of them
    // depend on the order of the library's time conversions, the run is
    // read again on one thread from a clean state.
    Gathered gathered;
    InitShare(&gathered.counts, state);
    for (FileWork& file : files) GatherFile(&pool, &file, &file == &files.front(), &gathered);
    for (std::thread& worker : workers) worker.join();
    // Every share is merged, moved or discarded by now: what is left of it
    // is the record itself.
    for (Stretch& stretch : stretches) free(stretch.share);
    for (FileWork& file : files) free(file.parser);
    if (gathered.orderDependent) {
        DiscardShare(&gathered.counts);
        ReadInOrder(req, source, state, findLen, files, hitsRead);
        ReleaseHeldFiles(&files);
        return;
    }
    ReleaseHeldFiles(&files);
    MergeCountsOnThreads(state, &gathered.counts, req, threads);
    *hitsRead = gathered.hits;
    source->reader.file.bytesRead = AddBytes(source->reader.file.bytesRead, gathered.bytes);
    source->reader.file.longLinesSkipped += gathered.longLinesSkipped;
}

// Takes every log of the list that overlaps the range, as the one-thread
// driver would open them, and holds each; returns the bytes of the plain
// ones, which may be cut.
static int64_t ListFilesToRead(LogSource* source, std::vector<FileWork>* files) {
    int64_t splittable = 0;
    int held = HeldFilesAllowed();
    LogStep step;
    while (LogSourceNextLogItem(source, &step)) {
        if (!step.opened) continue;
        const LogFile* open = &source->reader.file;
        FileWork file = {};
        file.path = step.item->path;
        file.fd = -1;
        file.cutFd = -1;
        file.note = step.item->note;
        const int fd = LogFileDescriptor(open);
        struct stat st;
        if (fstat(fd, &st) == 0) {
            file.dev = static_cast<uint64_t>(st.st_dev);
            file.ino = static_cast<uint64_t>(st.st_ino);
            if (open->file != nullptr) {
                file.size = static_cast<int64_t>(st.st_size);
                splittable += file.size;
            }
            file.chunked = open->packed != nullptr && WorthReadingInChunks(st.st_size);
        }
        HoldListedFile(&file, fd, &held);
        files->push_back(file);
    }
    LogSourceNextLogFileDone(source);
    // The vector no longer grows: the held paths stay where they are.
    for (FileWork& file : *files) {
        if (file.fd >= 0) file.path = file.heldPath;
    }
    return splittable;
}

// The compressed files worth it are read in chunks, each with an equal
// part of the threads, when that part is at least two (one decoding, the
// others counting); returns that part.
static int ChooseChunkedFiles(std::vector<FileWork>* files, int threads) {
    int chunked = 0;
    for (const FileWork& file : *files) chunked += file.chunked;
    const int each = chunked > 0 ? threads / chunked : 0;
    if (each < 2) {
        for (FileWork& file : *files) file.chunked = 0;
    }
    return each;
}

// A file of at least two threads' worth is cut into pieces of a 64th of
// that, and each thread's worth of them is one first stretch. Returns the
// piece size, and the pieces of all files in *pieces.
static int64_t CutFiles(const ReaderSettings* settings, std::vector<FileWork>* files,
                        int64_t splittable, int threads, size_t* pieces) {
    int64_t threadsWorth = splittable / threads;
    int64_t pieceSize = threadsWorth / kPiecesPerStretch;
    if (pieceSize < kMinPiece) pieceSize = kMinPiece;
    *pieces = 0;
    for (FileWork& file : *files) {
        file.split = file.size >= 2 * threadsWorth && file.size >= 2 * pieceSize;
        CutFile(settings, &file, *pieces, pieceSize, threadsWorth);
        *pieces += file.pieces;
    }
    return pieceSize;
}

// Every file's first stretches, linked in file order; returns how many.
static size_t MakeFirstStretches(std::vector<FileWork>* files, std::vector<Stretch>* stretches) {
    size_t firsts = 0;
    for (size_t i = 0; i < files->size(); i++) {
        FileWork& file = (*files)[i];
        size_t per = file.split ? static_cast<size_t>(kPiecesPerStretch) : 1;
        file.firstStretch = firsts;
        Stretch* previous = nullptr;
        for (size_t at = 0; at < file.pieces; at += per) {
            Stretch& stretch = (*stretches)[firsts++];
            size_t end = at + per < file.pieces ? at + per : file.pieces;
            stretch.file = i;
            stretch.first = file.firstPiece + at;
            stretch.todo.store(Todo(file.firstPiece + at, file.firstPiece + end));
            if (previous != nullptr) previous->after = &stretch;
            previous = &stretch;
        }
    }
    return firsts;
}

static void StartWorkers(Pool* pool, size_t count, std::vector<std::thread>* workers) {
    for (size_t i = 0; i < count; i++) {
        try {
            workers->emplace_back(Worker, pool);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started do the work
        }
    }
}

// Waits for the file to be read and takes its results into *gathered, in
// list order.
static void GatherFile(Pool* pool, FileWork* file, int firstFile, Gathered* gathered) {
    // The file is done when its first stretch is idle with nothing after
    // it: read alone, or with the others merged into it.
    Stretch* root = &(*pool->stretches)[file->firstStretch];
    {
        std::unique_lock<std::mutex> hold(pool->lock);
        // Waiting, this thread shows the progress line for them all.
        while (!pool->changed.wait_for(hold, std::chrono::milliseconds(kProgressWaitMs), [root] {
            return root->state == kStretchIdle && root->after == nullptr;
        })) {
            hold.unlock();
            ProgressShowShared(static_cast<int32_t>(file - &(*pool->files)[0]) + 1);
            hold.lock();
        }
    }
    // A header line may change the dialect after the first stretch
    // started, or a piece could not open its file (descriptors short for a
    // moment, say): read the file again, whole, on this thread.
    if (root->headerSeen || root->lost) ReadFileAgainWhole(pool, file, root);
    if (root->orderDependent) gathered->orderDependent = 1;
    if (firstFile) {
        // Into the empty record the first share moves as it is.
        DiscardShare(&gathered->counts);
        gathered->counts = *root->share;
        memset(root->share, 0, sizeof *root->share);
    } else {
        MergeCountsOnThreads(&gathered->counts, root->share, pool->req, pool->threads);
    }
    gathered->hits += root->hitsRead;
    gathered->longLinesSkipped += root->longLinesSkipped;
    int64_t fileBytes = root->bytesRead;
    if (file->split && root->left) {
        // A file that grew since it was measured is read beyond its size.
        int64_t end = root->leftAt > file->size ? root->leftAt : file->size;
        int64_t taken = (root->leftAt + kReadBlock - 1) / kReadBlock * kReadBlock;
        fileBytes = taken < end ? taken : end;
    }
    gathered->bytes += fileBytes;
}

// Empties the file's first stretch and reads the file whole into it.
static void ReadWholeInto(Pool* pool, FileWork* file, Stretch* root) {
    DiscardShare(root->share);
    file->split = 0;
    file->chunked = 0;
    root->todo.store(Todo(file->firstPiece, file->firstPiece + 1));
    root->hitsRead = 0;
    root->left = 0;
    root->headerSeen = 0;
    root->lost = 0;
    root->orderDependent = 0;
    ReadStretch(pool, root);
}

// Reads the file whole on this thread; one that its path no longer names
// is read where a rotation has moved it, and one gone altogether is named
// among the logs that could not be read.
static void ReadFileAgainWhole(Pool* pool, FileWork* file, Stretch* root) {
    ReadWholeInto(pool, file, root);
    if (!root->lost) return;
    const char* listed = file->path;
    char moved[kPathSize];
    if (LogSourceFindMovedLog(pool->source, file->dev, file->ino, moved)) {
        file->path = moved;
        ReadWholeInto(pool, file, root);
        file->path = listed;
        if (!root->lost) return;
    }
    LogSourceNameUnreadLog(pool->source, listed, ENOENT);
}

// The allocator gives a thread its arena at the thread's first allocation
// (volatile: the compiler drops an allocation that nothing uses). A thread
// that cannot have the first blocks it needs (a share and a reader) is not
// used: the others take its work, rather than the run ending for want of
// memory that fewer threads never ask for.
static int TakeArena() {
    void* volatile block = malloc(sizeof(AnalysisState) + sizeof(LogReader));
    if (block == nullptr) return 0;
    free(block);
    return 1;
}

// The one-thread reading over the files already listed, through the
// source's reader, whose time memo is the one a one-thread run goes on with.
// Opens the file with the source's own reader as the listed file: under its
// path while that names it, else where a rotation has moved it; a file
// gone altogether is named among the logs that could not be read.
static int OpenInOrder(LogSource* source, const FileWork& file) {
    if (LogSourceOpenLog(source, file.path) && IsListedFile(file, &source->reader.file)) return 1;
    LogSourceCloseLog(source);
    char moved[kPathSize];
    if (LogSourceFindMovedLog(source, file.dev, file.ino, moved) &&
        LogSourceOpenLog(source, moved) && IsListedFile(file, &source->reader.file))
        return 1;
    LogSourceCloseLog(source);
    LogSourceNameUnreadLog(source, file.path, ENOENT);
    return 0;
}

static void ReadInOrder(const ReportRequest* req, LogSource* source, AnalysisState* state,
                        size_t findLen, const std::vector<FileWork>& files, int32_t* hitsRead) {
    *hitsRead = 0;
    HitRecord hit;
    for (const FileWork& file : files) {
        LogSourceResetFormatState(source);
        if (!OpenInOrder(source, file)) continue;
        while (LogSourceParseNextLine(source, &hit)) {
            (*hitsRead)++;
            if (hit.time < state->startTime) continue;
            if (hit.time > state->endTime) {
                if (EndsReading(hit.time, state->endTime)) break;
                continue;
            }
            CountHit(req, state, &hit, findLen);
        }
        LogSourceCloseLog(source);
    }
}

static void Worker(Pool* pool) {
    const int usable = TakeArena();
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->started++;
        pool->working += usable;
    }
    pool->changed.notify_all();
    if (usable) TakeStretches(pool);
}

// Reads stretch after stretch, the first ones in order and then the
// splits, until no stretch has a piece left to give.
static void TakeStretches(Pool* pool) {
    for (;;) {
        Stretch* stretch;
        {
            std::lock_guard<std::mutex> hold(pool->lock);
            if (pool->next < pool->firsts) {
                stretch = &(*pool->stretches)[pool->next++];
            } else {
                stretch = SplitStretch(pool);
                if (stretch == nullptr) return;
            }
        }
        ReadStretch(pool, stretch);
        MergeWhenFileRead(pool, stretch);
        pool->changed.notify_all();
    }
}

// Under the pool's lock, once every first stretch is handed out: the back
// half of the pieces that the stretch with the most of them left has not
// taken yet, as a stretch of its own right after it; null when no stretch
// has a piece to give. Only the splits move a stretch's end, and they do so
// under the lock; the reader moves its next piece on with an atomic swap
// that fails when the end moved in between. A stretch whose reader has not
// taken a piece yet keeps one, so that every stretch reads at least one
// piece and there are never more stretches than pieces.
static Stretch* SplitStretch(Pool* pool) {
    std::vector<Stretch>& stretches = *pool->stretches;
    for (;;) {
        Stretch* most = nullptr;
        uint64_t mostGiven = 0;
        uint64_t mostTodo = 0;
        for (size_t i = 0; i < pool->made; i++) {
            Stretch& stretch = stretches[i];
            if (stretch.state != kStretchReading) continue;
            uint64_t todo = stretch.todo.load();
            if (TodoNext(todo) >= TodoEnd(todo)) continue;
            uint64_t left = TodoEnd(todo) - TodoNext(todo);
            uint64_t given = TodoNext(todo) > stretch.first ? (left + 1) / 2 : left / 2;
            if (given > mostGiven) {
                most = &stretch;
                mostGiven = given;
                mostTodo = todo;
            }
        }
        if (most == nullptr || pool->made >= stretches.size()) return nullptr;
        uint64_t end = TodoEnd(mostTodo);
        uint64_t middle = end - mostGiven;
        if (!most->todo.compare_exchange_strong(mostTodo, Todo(TodoNext(mostTodo), middle)))
            continue;  // its reader took a piece meanwhile
        Stretch* split = &stretches[pool->made++];
        split->file = most->file;
        split->first = static_cast<size_t>(middle);
        split->todo.store(Todo(middle, end));
        split->after = most->after;
        most->after = split;
        return split;
    }
}

// The next piece of the stretch into *piece; 0 when none is left.
static int TakePiece(Stretch* stretch, size_t* piece) {
    uint64_t todo = stretch->todo.load();
    for (;;) {
        if (TodoNext(todo) >= TodoEnd(todo)) return 0;
        if (stretch->todo.compare_exchange_weak(todo, Todo(TodoNext(todo) + 1, TodoEnd(todo)))) {
            *piece = static_cast<size_t>(TodoNext(todo));
            return 1;
        }
    }
}

// The stretch is read. Once every stretch of its file is, the thread that
// read the last one merges them all into the file's first one, in one go:
// the shares up to the first that left the file at a hit after the range
// (or saw a header line), in file order; nothing after that counts.
static void MergeWhenFileRead(Pool* pool, Stretch* stretch) {
    Stretch* root = &(*pool->stretches)[(*pool->files)[stretch->file].firstStretch];
    std::vector<Stretch*> later;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        stretch->state = kStretchIdle;
        for (Stretch* block = root; block != nullptr; block = block->after) {
            if (block->state != kStretchIdle) return;
        }
        if (root->after == nullptr) return;  // one stretch: nothing to merge
        for (Stretch* block = root->after; block != nullptr; block = block->after) {
            block->state = kStretchMerging;
            later.push_back(block);
        }
        root->state = kStretchMerging;
    }
    std::vector<AnalysisState*> shares;
    int ended = root->left || root->headerSeen || root->lost;
    for (Stretch* block : later) {
        if (ended) {
            DiscardShare(block->share);
            continue;
        }
        shares.push_back(block->share);
        root->hitsRead += block->hitsRead;
        root->bytesRead += block->bytesRead;
        root->longLinesSkipped += block->longLinesSkipped;
        root->left = block->left;
        root->leftAt = block->leftAt;
        root->headerSeen = block->headerSeen;
        root->lost = block->lost;
        root->orderDependent |= block->orderDependent;
        ended = root->left || root->headerSeen || root->lost;
    }
    MergeManyOnThreads(root->share, shares.data(), static_cast<int>(shares.size()), pool->req,
                       pool->threads, pool->heads);
    std::lock_guard<std::mutex> hold(pool->lock);
    for (Stretch* block : later) block->state = kStretchAbsorbed;
    root->after = nullptr;
    root->state = kStretchIdle;
}

// The reading loop of the one-thread driver over the stretch's pieces, one
// after the other through one reader, into the stretch's own share.
static void ReadStretch(Pool* pool, Stretch* stretch) {
    const AnalysisState* main = pool->main;
    const FileWork& file = (*pool->files)[stretch->file];
    if (stretch->share == nullptr)
        stretch->share = static_cast<AnalysisState*>(CheckedMalloc(sizeof(AnalysisState)));
    InitShare(stretch->share, main);
    if (file.chunked) {
        ReadChunkedStretch(pool, stretch);
        return;
    }
    size_t at;
    if (!TakePiece(stretch, &at)) return;
    int32_t hitsRead = 0;
    PieceShown shown;
    const int fromFileStart = at == file.firstPiece;
    const int64_t start = file.split ? PieceStart(pool->cuts, file, at) : 0;
    LogReader* reader = NewPieceReader(pool->settings);
    const int64_t length = file.split ? PieceLength(pool->cuts, file, at) : -1;
    if (!OpenPiece(file, &reader->file, start, length)) stretch->lost = 1;
    if (!stretch->lost) {
        if (!fromFileStart) {
            reader->parser = *file.parser;
            reader->parser.time.orderDependent = 0;
        }
        HitRecord hit;
        for (;;) {
            ClearHit(&hit);
            if (LogFileReadLine(&reader->file, &reader->line) == 0) {
                // The piece is read; the next one follows on in the file.
                ShowPieceRead(reader, hitsRead, &shown);
                if (!file.split || !TakePiece(stretch, &at)) break;
                reader->file.limit = PieceLength(pool->cuts, file, at);
                continue;
            }
            if (file.split && IsHeaderLine(reader->line.text) &&
                (!fromFileStart || LogFileConsumed(&reader->file) > file.probeEnd)) {
                stretch->headerSeen = 1;
                break;
            }
            if (!ParseHitLine(&reader->parser, reader->line.text, &hit)) continue;
            hitsRead++;
            if (hit.time < main->startTime) continue;
            if (hit.time > main->endTime) {
                if (!EndsReading(hit.time, main->endTime)) continue;
                stretch->left = 1;
                stretch->leftAt = start + LogFileConsumed(&reader->file);
                break;
            }
            CountHit(pool->req, stretch->share, &hit, pool->findLen);
        }
    }
    ShowPieceRead(reader, hitsRead, &shown);
    stretch->hitsRead += hitsRead;
    // What is left of the stretch counts nothing: no split takes it on.
    uint64_t todo = stretch->todo.load();
    while (!stretch->todo.compare_exchange_weak(todo, Todo(TodoNext(todo), TodoNext(todo)))) {
    }
    if (reader->parser.time.orderDependent != 0) stretch->orderDependent = 1;
    SuperLong read = reader->file.bytesRead;
    stretch->bytesRead = static_cast<int64_t>(read.high) * 1000000000 + read.low;
    stretch->longLinesSkipped = reader->file.longLinesSkipped;
    LogFileClose(&reader->file);
    FreePieceReader(reader);
    // The share is complete: its items are placed for the merge of the
    // file's shares here, while the other threads still read, instead of
    // after the last stretch, when they all wait for the merge.
    if (file.split && !stretch->headerSeen) GroupShareAhead(stretch->share, pool->req);
}

// The compressed file of the stretch, its one piece, decoded on this
// thread and counted on the file's part of the threads.
static void ReadChunkedStretch(Pool* pool, Stretch* stretch) {
    size_t at;
    if (!TakePiece(stretch, &at)) return;
    const FileWork& file = (*pool->files)[stretch->file];
    ChunkedReading found;
    ReadCompressedInChunks(pool->req, pool->settings, pool->main, pool->findLen, file,
                           pool->chunkThreads, stretch->share, &found);
    stretch->hitsRead += found.hitsRead;
    stretch->left = found.left;
    stretch->bytesRead = found.bytesRead;
    stretch->longLinesSkipped = found.longLinesSkipped;
    stretch->headerSeen = found.headerSeen;
    stretch->lost = found.lost;
    stretch->orderDependent = found.orderDependent;
}

// A file to be split gets its dialect probed and a piece for every multiple
// of the piece size it reaches; the rest stay whole, as one piece.
static void CutFile(const ReaderSettings* settings, FileWork* file, size_t firstPiece,
                    int64_t pieceSize, int64_t probeWithin) {
    file->firstPiece = firstPiece;
    file->pieces = 1;
    if (file->split) file->probeEnd = ProbeDialect(settings, *file, probeWithin, &file->parser);
    if (file->split && file->probeEnd >= 0) file->cutFd = OpenListedFd(*file);
    if (file->cutFd < 0) {
        free(file->parser);
        file->parser = nullptr;
        file->split = 0;
        return;
    }
    file->pieces = static_cast<size_t>(1 + (file->size - 1) / pieceSize);
}

// Reads the file's first lines, as the one-thread reader would, until the
// dialect is known; returns the offset just after that line and the parser
// state there, or -1 when the file is better read whole: no dialect within
// the first `within` bytes, or another file under its path by now.
static int64_t ProbeDialect(const ReaderSettings* settings, const FileWork& file, int64_t within,
                            HitParser** parser) {
    *parser = nullptr;
    LogReader* reader = NewPieceReader(settings);
    int64_t end = -1;
    if (OpenPiece(file, &reader->file, 0, -1) && reader->file.file != nullptr) {
        HitRecord hit;
        while (LogFileReadLine(&reader->file, &reader->line) != 0) {
            ParseHitLine(&reader->parser, reader->line.text, &hit);
            int64_t consumed = LogFileConsumed(&reader->file);
            if (reader->parser.format.formatKnown) {
                end = consumed;
                break;
            }
            if (consumed > within) break;
        }
    }
    LogFileClose(&reader->file);
    if (end >= 0) {
        *parser = static_cast<HitParser*>(CheckedCalloc(1, sizeof(HitParser)));
        **parser = reader->parser;
    }
    FreePieceReader(reader);
    return end;
}

static SuperLong AddBytes(SuperLong total, int64_t bytes) {
    while (bytes > 0) {
        uint32_t part = bytes > 1000000000 ? 1000000000u : static_cast<uint32_t>(bytes);
        total = SuperLongAdd(total, part);
        bytes -= part;
    }
    return total;
}

}  // namespace tw
