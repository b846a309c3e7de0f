// One compressed log counted on several threads: this thread decodes and
// cuts the text just after line breaks into chunks, the counting threads
// count one chunk each into a share of its own, and whichever thread
// finds the oldest unmerged chunk counted merges it into the file's share,
// so that the shares meet in chunk order.
//
// What a one-thread reading decides from what came before is kept: the
// first chunk is read from a fresh parser and gives the others the parser
// state of the line that settled the dialect (a header line after it, which
// may change the dialect, has the file read again whole); the reading ends
// at the first chunk that left the file at a hit after the range, nothing
// after it counts, and the compressed bytes a one-thread reading would have
// read by then follow from where the decoder's blocks ended.
#include "analysis/compressed_chunks.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/compressed_chunks_for_tests.h"
#include "analysis/count_hit.h"
#include "analysis/reading_end.h"
#include "common/alloc.h"
#include "common/progress.h"
#include "logsource/log_file.h"
#include "logsource/log_reader.h"
#include "logsource/parse_line.h"

namespace tw {

// Decoded bytes a chunk is cut at, at the first line break before: large
// enough that a chunk's share and its merge cost little beside its
// counting, small enough that the threads start soon.
static constexpr size_t kChunkBytes = size_t{4} * 1024 * 1024;
// Chunks decoded but not merged yet, beyond one per counting thread: the
// memory the reading holds is bounded by them.
static constexpr size_t kChunksAhead = 2;

// Sizes a test makes small, so that a small fixture is cut into many
// chunks; process-wide for that reason only, reset by the tests.
static size_t chunkBytes = kChunkBytes;
static int64_t minChunkedLog = kMinChunkedLog;

struct Chunk {
    std::vector<unsigned char> text;
    int64_t start;  // its offset in the decoded text
    AnalysisState* share;
    int32_t hitsRead;
    int left;
    int64_t leftAt;  // decoded offset just after the line of that hit
    int headerSeen;
    int orderDependent;
    int64_t longLinesSkipped;
    int counted;
};

// Where a block of the decoder ended in the decoded text, and the
// compressed bytes a reader had counted once it had taken that block.
struct BlockMark {
    int64_t end;
    int64_t bytesIn;
};

struct ChunkQueue {
    const ReportRequest* req;
    const ReaderSettings* settings;
    const AnalysisState* main;
    size_t findLen;
    AnalysisState* merged;  // the file's share
    // The parser state just after the line that settled the dialect, and
    // that line's end; set before the second chunk is queued.
    HitParser* probed;
    int64_t probeEnd;
    int counters;  // counting threads; 0: this thread counts as well
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Chunk*> chunks;  // in decoded order; null once merged
    size_t nextToCount = 0;
    size_t nextToMerge = 0;
    int merging = 0;
    int decoded = 0;  // every chunk is queued
    int ended = 0;    // a merged chunk left the file or saw a header line
    ChunkedReading found = {};
    int64_t leftAt = 0;
    // The decoded text's length once decoded to its end, and whether its
    // last byte ends a line.
    int64_t textEnd = -1;
    int endsWithBreak = 0;
};

static void StartCounters(ChunkQueue* queue, int count, std::vector<std::thread>* counters);
static void CountChunks(ChunkQueue* queue, int waitForMore);
static void CountChunk(ChunkQueue* queue, Chunk* chunk);
static void MergeInTurn(ChunkQueue* queue, std::unique_lock<std::mutex>* hold);
static void DecodeIntoChunks(ChunkQueue* queue, LogFile* log, std::vector<BlockMark>* marks);
static int QueueChunk(ChunkQueue* queue, std::vector<unsigned char>* text, int64_t* start,
                      size_t len, int last);
static int ProbeDialect(ChunkQueue* queue, const std::vector<unsigned char>& text, size_t len);
static size_t EndOfLastLine(const std::vector<unsigned char>& text);
static int64_t BytesInAt(const std::vector<BlockMark>& marks, int64_t offset);
static int64_t BytesOf(SuperLong read);

int WorthReadingInChunks(int64_t compressedSize) {
    return compressedSize >= minChunkedLog;
}

void SetChunkSizesForTests(size_t bytes, int64_t minLog) {
    chunkBytes = bytes != 0 ? bytes : kChunkBytes;
    minChunkedLog = minLog >= 0 ? minLog : kMinChunkedLog;
}

void ReadCompressedInChunks(const ReportRequest* req, const ReaderSettings* settings,
                            const AnalysisState* main, size_t findLen, const FileWork& file,
                            int threads, AnalysisState* share, ChunkedReading* out) {
    *out = {};
    auto* log = static_cast<LogFile*>(CheckedMalloc(sizeof(LogFile)));
    LogFileReset(log);
    if (!OpenPiece(file, log, 0, -1)) {
        out->lost = 1;
        free(log);
        return;
    }
    ChunkQueue queue;
    queue.req = req;
    queue.settings = settings;
    queue.main = main;
    queue.findLen = findLen;
    queue.merged = share;
    queue.probed = nullptr;
    queue.probeEnd = 0;
    std::vector<std::thread> counters;
    StartCounters(&queue, threads - 1, &counters);
    queue.counters = static_cast<int>(counters.size());
    std::vector<BlockMark> marks;
    DecodeIntoChunks(&queue, log, &marks);
    CountChunks(&queue, 1);
    for (std::thread& counter : counters) counter.join();

    *out = queue.found;
    const int64_t endBytes = BytesOf(log->bytesRead);
    // A last line without a break ends where the decoder's end was read.
    const int leftAtEnd = queue.leftAt == queue.textEnd && !queue.endsWithBreak;
    out->bytesRead = out->left && !leftAtEnd ? BytesInAt(marks, queue.leftAt) : endBytes;
    // What a one-thread reading never reached is not its to tell: a fault
    // after the hit that ended it, or anything of a file read again whole.
    if (out->left || out->headerSeen) log->readFault = 0;
    if (out->headerSeen) log->note = nullptr;
    LogFileClose(log);
    free(log);
    free(queue.probed);
    if (ProgressActive()) ProgressCountShared(out->bytesRead, out->hitsRead);
}

static void CounterThread(ChunkQueue* queue) {
    CountChunks(queue, 1);
}

static void StartCounters(ChunkQueue* queue, int count, std::vector<std::thread>* counters) {
    for (int i = 0; i < count; i++) {
        try {
            counters->emplace_back(CounterThread, queue);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started do the work
        }
    }
}

// Counts queued chunks, each merged in its turn, until none is queued
// (waitForMore 0) or every chunk is counted (1).
static void CountChunks(ChunkQueue* queue, int waitForMore) {
    std::unique_lock<std::mutex> hold(queue->lock);
    for (;;) {
        if (waitForMore) {
            queue->changed.wait(hold, [queue] {
                return queue->nextToCount < queue->chunks.size() || queue->decoded;
            });
        }
        if (queue->nextToCount >= queue->chunks.size()) return;
        Chunk* chunk = queue->chunks[queue->nextToCount++];
        // Past the end of the reading nothing counts.
        const int wanted = !queue->ended;
        hold.unlock();
        if (wanted) CountChunk(queue, chunk);
        hold.lock();
        chunk->counted = 1;
        MergeInTurn(queue, &hold);
        queue->changed.notify_all();
    }
}

// The reading loop of the one-thread driver over the chunk's lines, into
// the chunk's own share.
static void CountChunk(ChunkQueue* queue, Chunk* chunk) {
    const AnalysisState* main = queue->main;
    chunk->share = static_cast<AnalysisState*>(CheckedMalloc(sizeof(AnalysisState)));
    InitShare(chunk->share, main);
    LogReader* reader = NewPieceReader(queue->settings);
    LogFileOpenText(&reader->file, chunk->text.data(), chunk->text.size());
    const int fromStart = chunk->start == 0;
    if (!fromStart) {
        reader->parser = *queue->probed;
        reader->parser.time.orderDependent = 0;
    }
    HitRecord hit;
    for (;;) {
        ClearHit(&hit);
        if (LogFileReadLine(&reader->file, &reader->line) == 0) break;
        if (IsHeaderLine(reader->line.text) &&
            (!fromStart || LogFileConsumed(&reader->file) > queue->probeEnd)) {
            chunk->headerSeen = 1;
            break;
        }
        if (!ParseHitLine(&reader->parser, reader->line.text, &hit)) continue;
        chunk->hitsRead++;
        if (hit.time < main->startTime) continue;
        if (hit.time > main->endTime) {
            if (!EndsReading(hit.time, main->endTime)) continue;
            chunk->left = 1;
            chunk->leftAt = chunk->start + LogFileConsumed(&reader->file);
            break;
        }
        CountHit(queue->req, chunk->share, &hit, queue->findLen);
    }
    chunk->orderDependent = reader->parser.time.orderDependent != 0;
    chunk->longLinesSkipped = reader->file.longLinesSkipped;
    LogFileClose(&reader->file);
    FreePieceReader(reader);
    std::vector<unsigned char>().swap(chunk->text);
}

// Under the lock: merges the counted chunks whose turn it is into the
// file's share, unless another thread is doing so; the lock is let go
// during each merge.
static void MergeInTurn(ChunkQueue* queue, std::unique_lock<std::mutex>* hold) {
    if (queue->merging) return;
    queue->merging = 1;
    while (queue->nextToMerge < queue->chunks.size() &&
           queue->chunks[queue->nextToMerge]->counted) {
        Chunk* chunk = queue->chunks[queue->nextToMerge];
        const int counts = !queue->ended;
        if (counts) {
            ChunkedReading* found = &queue->found;
            found->hitsRead += chunk->hitsRead;
            found->longLinesSkipped += chunk->longLinesSkipped;
            found->left = chunk->left;
            found->headerSeen = chunk->headerSeen;
            found->orderDependent |= chunk->orderDependent;
            queue->leftAt = chunk->leftAt;
            queue->ended = chunk->left || chunk->headerSeen;
        }
        hold->unlock();
        if (chunk->share != nullptr) {
            if (counts) {
                MergeCounts(queue->merged, chunk->share, queue->req);
            } else {
                DiscardShare(chunk->share);
            }
            free(chunk->share);
        }
        delete chunk;
        hold->lock();
        queue->chunks[queue->nextToMerge++] = nullptr;
    }
    queue->merging = 0;
}

// Decodes the log block by block, marking where each block ends, and
// queues the text in chunks cut after a line break, until the text ends or
// the reading has.
static void DecodeIntoChunks(ChunkQueue* queue, LogFile* log, std::vector<BlockMark>* marks) {
    std::vector<unsigned char> text;
    text.reserve(chunkBytes + sizeof log->block.data);
    int64_t start = 0;
    for (;;) {
        if (!LogFileNextBlock(log)) {
            queue->textEnd = start + static_cast<int64_t>(text.size());
            queue->endsWithBreak = !text.empty() && EndOfLastLine(text) == text.size();
            if (!text.empty()) QueueChunk(queue, &text, &start, text.size(), 1);
            break;
        }
        const BlockBuf& block = log->block;
        text.insert(text.end(), block.data + block.pos, block.data + block.end);
        log->block.pos = log->block.end;
        marks->push_back({start + static_cast<int64_t>(text.size()), BytesOf(log->bytesRead)});
        if (text.size() < chunkBytes) continue;
        // A line longer than a chunk makes the chunk longer.
        const size_t len = EndOfLastLine(text);
        if (len != 0 && !QueueChunk(queue, &text, &start, len, 0)) break;
    }
    std::lock_guard<std::mutex> hold(queue->lock);
    queue->decoded = 1;
    queue->changed.notify_all();
}

// Queues the first len bytes of *text as the chunk at *start and keeps the
// rest; waits while the chunks in hand are at their bound (counting them
// here when no thread counts). 0 when the reading needs no more chunks.
static int QueueChunk(ChunkQueue* queue, std::vector<unsigned char>* text, int64_t* start,
                      size_t len, int last) {
    if (*start == 0 && !last && !ProbeDialect(queue, *text, len)) {
        std::lock_guard<std::mutex> hold(queue->lock);
        queue->found.headerSeen = 1;  // no dialect in the first chunk: read it whole
        queue->ended = 1;
        return 0;
    }
    auto* chunk = new Chunk();
    chunk->text.assign(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(len));
    chunk->start = *start;
    text->erase(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(len));
    *start += static_cast<int64_t>(len);
    const size_t bound = static_cast<size_t>(queue->counters) + kChunksAhead;
    {
        std::unique_lock<std::mutex> hold(queue->lock);
        queue->chunks.push_back(chunk);
        queue->changed.notify_all();
        if (queue->counters > 0) {
            queue->changed.wait(hold, [queue, bound] {
                return queue->chunks.size() - queue->nextToMerge < bound || queue->ended;
            });
        }
    }
    if (queue->counters == 0) CountChunks(queue, 0);
    std::lock_guard<std::mutex> hold(queue->lock);
    return !queue->ended;
}

// Reads the first chunk's lines, as the one-thread reader would, until
// the dialect is known, and keeps the parser state there; 0 when the chunk
// does not settle it.
static int ProbeDialect(ChunkQueue* queue, const std::vector<unsigned char>& text, size_t len) {
    LogReader* reader = NewPieceReader(queue->settings);
    LogFileOpenText(&reader->file, text.data(), len);
    HitRecord hit;
    int known = 0;
    while (LogFileReadLine(&reader->file, &reader->line) != 0) {
        ParseHitLine(&reader->parser, reader->line.text, &hit);
        if (reader->parser.format.formatKnown) {
            known = 1;
            break;
        }
    }
    if (known) {
        queue->probeEnd = LogFileConsumed(&reader->file);
        queue->probed = static_cast<HitParser*>(CheckedMalloc(sizeof(HitParser)));
        *queue->probed = reader->parser;
    }
    LogFileClose(&reader->file);
    FreePieceReader(reader);
    return known;
}

// The bytes of text up to and with its last CR or LF; 0 when it has none.
static size_t EndOfLastLine(const std::vector<unsigned char>& text) {
    for (size_t i = text.size(); i > 0; i--) {
        if (text[i - 1] == '\n' || text[i - 1] == '\r') return i;
    }
    return 0;
}

// The compressed bytes a one-thread reader had counted when its line
// ended just before offset: those of the block holding the line's last
// byte, which it took last.
static int64_t BytesInAt(const std::vector<BlockMark>& marks, int64_t offset) {
    size_t low = 0;
    size_t high = marks.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (marks[middle].end < offset) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < marks.size() ? marks[low].bytesIn : 0;
}

static int64_t BytesOf(SuperLong read) {
    return static_cast<int64_t>(read.high) * 1000000000 + read.low;
}

}  // namespace tw
