// The log readers: 8192-byte blocks from a plain file or through a
// decoder, and the byte-at-a-time reader of the date passes.
#include "logsource/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "logsource/log_links.h"

namespace tw {

static void NoteReading(LogFile* log);

void LogFileReset(LogFile* log) {
    log->file = nullptr;
    log->packed = nullptr;
    log->text = nullptr;
    log->textLeft = 0;
    log->readFault = 0;
    log->note = nullptr;
    log->block.pos = 0;
    log->block.end = 0;
    log->bytesRead = SuperLong{0, 0};
    log->limit = -1;
    log->fileRead = 0;
    log->longLinesSkipped = 0;
}

int OpenLogFd(const char* path, struct stat* st, int* err) {
    // O_NONBLOCK: opening a FIFO without a writer would wait for one, and a
    // stuck run behind a web server is a stuck process per request.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    if (fstat(fd, st) != 0) {
        *err = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        *err = S_ISDIR(st->st_mode) ? EISDIR : kNotRegularFile;
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *err = 0;
    return fd;
}

const char* LogSkipReason(int err) {
    if (err == kNotRegularFile) return "not a regular file";
    if (err == kLinkLeavesLogTree) return "a link to a file outside the log directory";
    if (err == kCompressedDataDamaged) return "damaged compressed data";
    if (err == kCompressedDataCutShort) return "compressed data cut short";
    return strerror(err);
}

static int RefreshBigBuf(LogFile* log);

int LogSourceIsCompressedLog(FILE* file) {
    return file != nullptr && CompressionOfFd(fileno(file)) != Compression::kNone;
}

int LogFileOpen(LogFile* log, const char* path) {
    LogFileClose(log);
    struct stat st;
    int err;
    int fd = OpenLogFd(path, &st, &err);
    if (fd < 0) return 0;
    return LogFileOpenFd(log, fd);
}

int LogFileOpenFd(LogFile* log, int fd) {
    LogFileClose(log);
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return 0;
    }
    const Compression kind = CompressionOfFd(fd);
    if (kind != Compression::kNone) {
        log->packed = CompressedReadingOpen(kind, fd);
        return log->packed != nullptr;
    }
    log->file = fdopen(fd, "rb");
    if (log->file == nullptr) {
        close(fd);
        return 0;
    }
    // The block is the only buffer: a buffered stream read from an offset
    // that is not a multiple of its own buffer (a piece of a file cut for
    // the threads) splits every block's read in two system calls.
    setvbuf(log->file, nullptr, _IONBF, 0);
    return 1;
}

void LogFileClose(LogFile* log) {
    if (log->note != nullptr) NoteReading(log);
    log->note = nullptr;
    if (log->file != nullptr) fclose(log->file);
    log->file = nullptr;
    CompressedReadingClose(log->packed);
    log->packed = nullptr;
    log->text = nullptr;
    log->textLeft = 0;
    log->readFault = 0;
    log->block.pos = 0;
    log->block.end = 0;
    log->limit = -1;
    log->fileRead = 0;
}

int LogFileOpenRange(LogFile* log, const char* path, int64_t start, int64_t length) {
    if (!LogFileOpen(log, path)) return 0;
    if (log->file == nullptr || fseeko(log->file, static_cast<off_t>(start), SEEK_SET) != 0) {
        LogFileClose(log);
        return 0;
    }
    log->limit = length;
    return 1;
}

void LogFileOpenText(LogFile* log, const unsigned char* text, size_t len) {
    LogFileClose(log);
    log->text = text;
    log->textLeft = len;
}

int LogFileNextBlock(LogFile* log) {
    return RefreshBigBuf(log);
}

int LogFileDescriptor(const LogFile* log) {
    if (log->file != nullptr) return fileno(log->file);
    if (log->packed != nullptr) return CompressedReadingFd(log->packed);
    return -1;
}

int64_t LogFileConsumed(const LogFile* log) {
    return log->fileRead - static_cast<int64_t>(log->block.end - log->block.pos);
}

static int RefreshBigBuf(LogFile* log) {
    BlockBuf* block = &log->block;
    size_t got = 0;
    if (log->file != nullptr) {
        size_t want = sizeof block->data;
        if (log->limit >= 0 && static_cast<uint64_t>(log->limit) < want) {
            want = static_cast<size_t>(log->limit);
        }
        got = want != 0 ? fread(block->data, 1, want, log->file) : 0;
        // A failing disk ends the log as its end would: the lines before
        // count, and the list hears why the rest is missing.
        if (got < want && ferror(log->file)) log->readFault = errno != 0 ? errno : EIO;
        if (log->limit >= 0) log->limit -= static_cast<int64_t>(got);
        log->fileRead += static_cast<int64_t>(got);
        log->bytesRead = SuperLongAdd(log->bytesRead, static_cast<uint32_t>(got));
    } else if (log->packed != nullptr) {
        got = CompressedReadingTake(log->packed, block->data, sizeof block->data);
        if (got == 0) log->readFault = CompressedReadingFault(log->packed);
        // The total counts what was read from the file: compressed bytes.
        const int64_t in = CompressedReadingNewBytesIn(log->packed);
        if (in > 0) log->bytesRead = SuperLongAdd(log->bytesRead, static_cast<uint32_t>(in));
    } else if (log->text != nullptr) {
        got = log->textLeft < sizeof block->data ? log->textLeft : sizeof block->data;
        memcpy(block->data, log->text, got);
        log->text += got;
        log->textLeft -= got;
        log->fileRead += static_cast<int64_t>(got);
    }
    block->pos = 0;
    block->end = got;
    return got != 0;
}

void LogLineReset(LogLine* line) {
    line->own[0] = '\0';
    line->text = line->own;
    line->len = 0;
    line->heap = nullptr;
    line->heapCap = 0;
}

void LogLineRelease(LogLine* line) {
    free(line->heap);
    LogLineReset(line);
}

// The line's heap with room for more than len characters and a terminator,
// holding the len characters already read into text.
static char* GrowLine(LogLine* line, const char* text, size_t len) {
    if (line->heapCap <= len + 1) {
        // Doubling from 64 KiB: a line of 1 MiB costs five copies at most.
        size_t cap = line->heapCap == 0 ? size_t{64} * 1024 : line->heapCap * 2;
        while (cap <= len + 1) cap *= 2;
        if (cap > kMaxLogLineLen + 1) cap = kMaxLogLineLen + 1;
        void* grown = realloc(line->heap, cap);
        if (grown == nullptr) OutOfMemory();
        line->heap = static_cast<char*>(grown);
        line->heapCap = cap;
    }
    if (text == line->own) memcpy(line->heap, line->own, len);
    return line->heap;
}

void LogLineTake(LogLine* line, const char* text, size_t len) {
    if (len > kMaxLogLineLen) len = kMaxLogLineLen;
    char* to = len < sizeof line->own ? line->own : GrowLine(line, line->heap, len);
    memcpy(to, text, len);
    to[len] = '\0';
    line->text = to;
    line->len = static_cast<int>(len);
}

int LogFileReadLine(LogFile* log, LogLine* line) {
    for (;;) {
        LineCut cut = {0, 0};
        char* text = line->own;
        size_t room = sizeof line->own - 1;
        int got;
        while ((got = SplitLineInto(&kLogLineRules, &log->block, text, room, &cut)) != 1) {
            if (got == kLineNeedsRoom) {
                text = GrowLine(line, text, cut.len);
                room = line->heapCap - 1;
            } else if (!RefreshBigBuf(log)) {
                break;
            }
        }
        text[cut.len] = '\0';
        line->text = text;
        line->len = static_cast<int>(cut.len);
        // Never parsed in part: the rest of its fields would be lost.
        if (cut.phase != 2) return line->len;
        log->longLinesSkipped++;
        line->own[0] = '\0';
        line->text = line->own;
        line->len = 0;
        if (got != 1) return 0;
    }
}

// The direct readers' walk over any character source; next() gives the next
// byte or EOF. One byte at a time, so that nothing past the line is taken.
template <typename Next>
static int ReadLineWith(Next next, LineBuf* line) {
    BlockBuf byte;
    LineCut cut = {0, 0};
    byte.pos = byte.end = 0;
    while (!SplitLine(&kTextLineRules, &byte, line->text, &cut)) {
        int c = next();
        if (c == EOF) break;
        byte.data[0] = static_cast<unsigned char>(c);
        byte.pos = 0;
        byte.end = 1;
    }
    line->len = static_cast<int>(cut.len);
    line->text[cut.len] = '\0';
    return line->len;
}

int ReadLineInto(FILE* file, LineBuf* line) {
    return ReadLineWith([file] { return getc(file); }, line);
}

void TrimEolChars(char* text) {
    if (text == nullptr) return;
    text[strcspn(text, "\r\n")] = '\0';
}

// Tells the note what the reading of the open file found. A log that was
// not read at all (the listing opens and closes each one) tells nothing.
static void NoteReading(LogFile* log) {
    ReadingNote* note = log->note;
    if (log->readFault != 0) note->fault.store(log->readFault);
    CompressedReading* packed = log->packed;
    if (!note->wantsTail || packed == nullptr || CompressedReadingDecoded(packed) == 0) return;
    CompressedReadingDrain(packed);
    if (CompressedReadingFault(packed) != 0) note->fault.store(CompressedReadingFault(packed));
    free(note->tail);
    note->tail = static_cast<unsigned char*>(malloc(kDatingTailSize));
    if (note->tail == nullptr) return;
    note->tailLen =
        CompressedReadingTail(packed, note->tail, kDatingTailSize, &note->tailFromStart);
    note->tailTaken = 1;
}

}  // namespace tw
