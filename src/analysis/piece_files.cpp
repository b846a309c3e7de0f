// The files of a reading on threads: held as the log list handed them out,
// and their pieces opened only as the files listed.
#include "analysis/piece_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// The lines the dialect detection takes as headers.
int IsHeaderLine(const char* line) {
    // Asked of every line: the first character settles nearly all of them.
    switch (line[0]) {
        case '#':
            return 1;
        case '!':
            return line[1] == '!';
        case 'f':
            return strncmp(line, "format=", 7) == 0;
        default:
            return 0;
    }
}
// The listed files the reader may hold: a quarter of the descriptor limit
// (the log list holds up to another quarter while it hands its logs out).
int HeldFilesAllowed() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    constexpr rlim_t kMostHeld = 1 << 20;
    rlim_t room = limit.rlim_cur == RLIM_INFINITY ? kMostHeld : limit.rlim_cur / 4;
    return static_cast<int>(room < kMostHeld ? room : kMostHeld);
}
// Keeps a descriptor of the file the log list opened while *held allows
// one more, when the system can name it again through /proc/self/fd as the
// same file; otherwise the pieces open the listed path.
void HoldListedFile(FileWork* file, int fd, int* held) {
    if (fd < 0 || *held <= 0) return;
    int twin = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (twin < 0) return;
    FormatText(file->heldPath, "/proc/self/fd/%d", twin);
    struct stat viaFd;
    struct stat viaPath;
    if (fstat(twin, &viaFd) == 0 && stat(file->heldPath, &viaPath) == 0 &&
        viaFd.st_dev == viaPath.st_dev && viaFd.st_ino == viaPath.st_ino) {
        file->fd = twin;
        (*held)--;
        return;
    }
    close(twin);
    file->heldPath[0] = '\0';
}
// Opens the piece's file, the whole file when it is not split; 0 when it
// cannot be had as the listed file. A failed open is tried again a few
// times: the descriptors other threads hold for a moment may be what it
// lacked.
int OpenPiece(const FileWork& file, LogFile* log, int64_t start, int64_t length) {
    constexpr int kOpenTries = 5;
    for (int tries = 0; tries < kOpenTries; tries++) {
        int opened = file.split ? LogFileOpenRange(log, file.path, start, length)
                                : LogFileOpen(log, file.path);
        if (opened && IsListedFile(file, log)) {
            log->note = file.note;
            return 1;
        }
        LogFileClose(log);
        if (opened) return 0;  // another file under its path: trying again gives the same
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << tries));
    }
    return 0;
}
// 1 when the log's open file is the one the log list handed out; a file
// held since then is.
int IsListedFile(const FileWork& file, const LogFile* log) {
    if (file.fd >= 0) return 1;
    const int fd = LogFileDescriptor(log);
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == file.dev &&
           static_cast<uint64_t>(st.st_ino) == file.ino;
}
int OpenListedFd(const FileWork& file) {
    int fd = open(file.path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || file.fd >= 0) return fd;
    struct stat st;
    if (fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == file.dev &&
        static_cast<uint64_t>(st.st_ino) == file.ino)
        return fd;
    close(fd);
    return -1;
}
void ReleaseHeldFiles(std::vector<FileWork>* files) {
    for (FileWork& file : *files) {
        if (file.fd >= 0) close(file.fd);
        file.fd = -1;
        if (file.cutFd >= 0) close(file.cutFd);
        file.cutFd = -1;
    }
}

// A reader of its own, zeroed and reset, from a page-aligned allocation:
// from calloc (a mapping of its own, the reader 16 bytes into it) the copy
// of each line from the block into the line was several times slower than
// in the one-thread reader; from an aligned allocation, zeroed by hand, it
// costs what it costs on one thread. Not explained further.
LogReader* NewPieceReader(const ReaderSettings* settings) {
    constexpr size_t kPage = 4096;
    size_t size = (sizeof(LogReader) + kPage - 1) / kPage * kPage;
    auto* reader = static_cast<LogReader*>(aligned_alloc(kPage, size));
    if (reader == nullptr) OutOfMemory();
    memset(reader, 0, sizeof *reader);
    LogReaderReset(reader, settings);
    return reader;
}

void FreePieceReader(LogReader* reader) {
    LogLineRelease(&reader->line);
    free(reader);
}

}  // namespace tw
