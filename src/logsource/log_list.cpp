// The log list of a run: the summary file's entries merged with the logs
// the patterns find, and the handing out of the logs that overlap the range.
#include "logsource/log_list.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/alloc.h"
#include "common/output.h"
#include "common/text.h"
#include "config/filename.h"
#include "logsource/compressed_dates.h"
#include "logsource/decoder.h"
#include "logsource/line_dater.h"
#include "logsource/local_time.h"
#include "logsource/log_dates.h"
#include "logsource/log_dir.h"
#include "logsource/log_source.h"
#include "logsource/reading_note.h"
#include "logsource/settings.h"
#include "logsource/summary_file.h"

namespace tw {

// Logs in the range are held open from the listing on, so that a rotation
// during the run cannot take a listed log away before it is read; past a
// share of the descriptor limit, a log is opened again by its path and
// found by its identity. The rest of the limit is the run's: the dating
// pass's twin descriptors, the threaded reader's held files and pieces,
// the summary file, the error log.
static constexpr rlim_t kHeldShareOfLimit = 4;

// One match of the two patterns, in search order.
struct LogMatch {
    char path[kPathSize];
    uint64_t size;
    int64_t mtime;
    uint64_t dev;
    uint64_t ino;
    int err;  // 0: a regular file; else why it is no log (see FindData)
    int fromAccessLog;
};

static void TakePatterns(LogList* list, ReportRequest* req);
static int SettingsFromForm(const LogSourceSettings* settings);
static int SummaryNameInDir(char (&out)[kPathSize], const char* logDir, const char* name);
static int ListEveryMatch(LogSource* source);
static int DropEntriesNotFound(LogList* list);
static void CollectMatches(LogSource* source, const char* pattern, int fromAccessLog);
static void MarkPresentEntries(LogList* list);
static int ListMatch(LogSource* source, LineDater* dater, const LogMatch* match);
static LogSummaryItem* FileShouldBeScanned(LogList* list);
static LogSummaryItem* LogsListAppend(LogList* list);
static int IsCopyOfListed(const LogList* list, int fd);
static int SameBytes(int fd, const LogSummaryItem* item);
static void KeepOpenIfInRange(LogSource* source, LogSummaryItem* item, int fd);
static int MaxHeldLogs();
static int OverlapsRange(const LogSource* source, const LogSummaryItem* item);
static int OpenListedLog(LogSource* source, LogSummaryItem* item, int* err);
static int FindIdentityInPattern(LogSearch* search, const char* pattern, uint64_t dev, uint64_t ino,
                                 char (&path)[kPathSize]);
static void RecordSkipped(LogList* list, const char* path, int err);
static void ReadSummaryFile(LogList* list);
static void WriteCannotOpen(const char* path);
static void FillScratchItem(LogList* list, const LogMatch* match);
static void TakeOpenedIdentity(LogSummaryItem* scratch, const struct stat* st);
static int ListUnread(LogList* list, const char* path, int err);
static int SameIdentity(const LogSummaryItem* item, const LogSummaryItem* scratch);
static int DateListedLog(LogSource* source, LineDater* dater, int fd);
static int AnyDatedByReading(const LogList* list);
static void AttachReadingNote(LogSource* source, LogSummaryItem* item);

void LogSourceInit(LogSource* source, ReportRequest* req, int32_t first, int32_t last) {
    LogList* list = &source->list;
    LogSourceCloseLog(source);
    FindCloseMatches(&source->search);
    FreeLogList(list);
    FreeSkippedLogs(list);
    list->current = nullptr;
    list->handingOutStarted = 0;
    list->logsInRange = 0;
    list->summaryIsOlder = 0;
    list->rangeFirst = first;
    list->rangeLast = last;
    LogSourceUseSettings(source, &req->logSource, req->debug);
    source->search.followLinks = req->followLogLinks;
    TakePatterns(list, req);
    ReadSummaryFile(list);
    RemoveStaleSummaryTemps(list->summaryPath);
    int changed = ListEveryMatch(source);
    if (DropEntriesNotFound(list)) changed = 1;
    if (list->summaryIsOlder) changed = 1;
    list->summaryWriteErr = 0;
    list->summaryWritable = !SettingsFromForm(&req->logSource);
    // A log dated by the reading has no last date yet: the summary waits
    // for the reading (see LogSourceFinishReading).
    list->summaryAfterReading = changed && AnyDatedByReading(list);
    if (changed && list->summaryWritable && !list->summaryAfterReading)
        list->summaryWriteErr = WriteSummaryFile(list->summaryPath, list->root);
}

static int AnyDatedByReading(const LogList* list) {
    for (const LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        if (item->status & LOG_ITEM_DATED_BY_READING) return 1;
    }
    return 0;
}

// Dates read under a date order, log format or GMT correction that one
// request chose are that request's own (the correction moves each date by
// its stamp's offset): in the shared summary file they would misdate the
// logs for every later report, the administrator's among them.
static int SettingsFromForm(const LogSourceSettings* settings) {
    return settings->dateOrderLevel == kLevelForm || settings->siteFormatLevel == kLevelForm ||
           settings->fixGmtLevel == kLevelForm;
}

// The patterns of the request, their directories and the summary file's
// path beside the logs.
static void TakePatterns(LogList* list, ReportRequest* req) {
    CopyText(list->accessLogPattern, req->accessLog);

    // The summary file always lies beside the logs: a name that could lead
    // elsewhere gives way to the default one.
    if (!IsPlainFileName(req->summary)) CreateDefaultSummaryName(req->summary, req->logs);

    CopyText(list->logPattern, req->logs);
    MakeDirWithSlash(list->logDir, list->logPattern);
    // A wildcard in a directory part ("logs/*/access_log") names no one
    // directory: the summary lies in the fixed part above it.
    if (char* wild = strpbrk(list->logDir, "*?[")) {
        *wild = '\0';
        char* slash = strrchr(list->logDir, '/');
        if (slash != nullptr)
            slash[1] = '\0';
        else
            list->logDir[0] = '\0';
    }
    list->accessLogDir[0] = '\0';
    if (list->accessLogPattern[0] != '\0')
        MakeDirWithSlash(list->accessLogDir, list->accessLogPattern);

    // A summary path cut at the width of a path could name another file of
    // the directory, the log itself among them: it is not used at all.
    int cut;
    if (req->summaryDir[0] != '\0') {
        char named[kPathSize];
        cut = SummaryNameInDir(named, list->logDir, req->summary);
        if (!cut) cut = FormatText(list->summaryPath, "%s/%s", req->summaryDir, named);
    } else {
        cut = FormatText(list->summaryPath, "%s%s.TWS", list->logDir, req->summary);
    }
    if (cut != 0) list->summaryPath[0] = '\0';
}

// The name of a log directory's summary inside SummaryDir: the directory's
// resolved path with "%" written "%25" and "/" written "%2F", then the
// summary's own name, so that two directories never share a summary. 1 when
// it does not fit.
static int SummaryNameInDir(char (&out)[kPathSize], const char* logDir, const char* name) {
    char resolved[PATH_MAX];
    if (realpath(logDir[0] != '\0' ? logDir : ".", resolved) == nullptr) return 1;
    size_t at = 0;
    for (const char* p = resolved; *p != '\0'; p++) {
        const char* piece = *p == '/' ? "%2F" : (*p == '%' ? "%25" : nullptr);
        const size_t len = piece != nullptr ? 3 : 1;
        if (at + len >= sizeof out) return 1;
        if (piece != nullptr)
            memcpy(out + at, piece, 3);
        else
            out[at] = *p;
        at += len;
    }
    out[at] = '\0';
    return FormatTextN(out + at, sizeof out - at, "%%2F%s.TWS", name) != 0 ? 1 : 0;
}

// Gathers the matches of both patterns, then lists each; 1 when the list
// changed.
static int ListEveryMatch(LogSource* source) {
    LogList* list = &source->list;
    CollectMatches(source, list->logPattern, 0);
    if (list->accessLogPattern[0] != '\0') CollectMatches(source, list->accessLogPattern, 1);
    MarkPresentEntries(list);
    int changed = 0;
    LineDater* dater = NewLineDater(&source->settings);
    for (size_t i = 0; i < list->matchCount; i++) {
        if (ListMatch(source, dater, &list->matches[i])) changed = 1;
    }
    FreeLineDater(dater);
    free(list->matches);
    list->matches = nullptr;
    list->matchCount = 0;
    return changed;
}

// Removes the summary file's entries that no search found; 1 when any was.
static int DropEntriesNotFound(LogList* list) {
    int changed = 0;
    LogSummaryItem** link = &list->root;
    while (*link != nullptr) {
        LogSummaryItem* item = *link;
        if (item->status == LOG_ITEM_FROM_SUMMARY) {
            *link = item->next;
            ReleaseHeldLog(list, item);
            free(item);
            changed = 1;
        } else {
            link = &item->next;
        }
    }
    return changed;
}

int LogSourceLogFilesFound(const LogSource* source) {
    return source->list.root != nullptr ? 1 : 0;
}

int LogSourceLogsInRange(const LogSource* source) {
    return source->list.logsInRange;
}

const LogSummaryItem* LogSourceLogList(const LogSource* source) {
    return source->list.root;
}

const char* LogSourceSummaryFilename(const LogSource* source) {
    return source->list.summaryPath;
}

int LogSourceSummaryWriteError(const LogSource* source, const char** path) {
    *path = source->list.summaryPath;
    return source->list.summaryWriteErr;
}

const SkippedLog* LogSourceSkippedLogs(const LogSource* source) {
    return source->list.skipped;
}

static void CollectMatches(LogSource* source, const char* pattern, int fromAccessLog) {
    LogList* list = &source->list;
    LogSearch* search = &source->search;
    FindData found;
    size_t room = list->matchCount;
    if (FindFirstMatch(search, pattern, &found) == 0) {
        do {
            if (!FileIsntDots(found.name)) continue;
            if (list->matchCount == room) {
                size_t more = room == 0 ? 64 : room * 2;
                void* grown = realloc(list->matches, more * sizeof(LogMatch));
                // Without memory the rest of the matches are left out, as a
                // log is left out of the list.
                if (grown == nullptr) break;
                list->matches = static_cast<LogMatch*>(grown);
                room = more;
            }
            LogMatch* match = &list->matches[list->matchCount++];
            CopyText(match->path, found.path);
            match->size = found.size;
            match->mtime = found.mtime;
            match->dev = found.dev;
            match->ino = found.ino;
            match->err = found.err;
            match->fromAccessLog = fromAccessLog;
        } while (FindNextMatch(search, &found) == 0);
        FindCloseMatches(search);
    }
    int err;
    const char* fault = FindFault(search, &err);
    if (fault != nullptr) RecordSkipped(list, fault, err);
}

// A summary entry counts as present and unchanged when a regular file of
// its size is found under its path; it then takes that file's identity, and
// an entry without one can be the original of no copy.
static void MarkPresentEntries(LogList* list) {
    for (LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        item->dev = 0;
        item->ino = 0;
        for (size_t i = 0; i < list->matchCount; i++) {
            const LogMatch* match = &list->matches[i];
            if (strcmp(match->path, item->path) != 0) continue;
            if (match->err == 0 && match->size == item->size) {
                item->dev = match->dev;
                item->ino = match->ino;
            }
            break;
        }
    }
}

// Lists one match; 1 when the list changed.
static int ListMatch(LogSource* source, LineDater* dater, const LogMatch* match) {
    LogList* list = &source->list;
    FillScratchItem(list, match);
    if (match->err != 0) {
        // Not a log at all, and never opened: a FIFO or a device would block
        // the run or never end. Listed without dates, as an unreadable log.
        return ListUnread(list, match->path, match->err);
    }
    struct stat st;
    int err = 0;
    int fd = OpenLogFd(match->path, &st, &err);
    int sameFile = fd >= 0 && static_cast<uint64_t>(st.st_dev) == match->dev &&
                   static_cast<uint64_t>(st.st_ino) == match->ino;
    if (fd >= 0 && !sameFile) {
        // Renamed between the search and the opening: the open file is the
        // one listed, with its own size and dates.
        list->scratch.size = static_cast<uint64_t>(st.st_size);
        list->scratch.dev = static_cast<uint64_t>(st.st_dev);
        list->scratch.ino = static_cast<uint64_t>(st.st_ino);
    }
    if (fd >= 0) TakeOpenedIdentity(&list->scratch, &st);
    if (!match->fromAccessLog && (fd < 0 || sameFile)) {
        LogSummaryItem* trusted = FileShouldBeScanned(list);
        if (trusted != nullptr) {
            trusted->dev = list->scratch.dev;
            trusted->ino = list->scratch.ino;
            if (fd < 0)
                RecordSkipped(list, match->path, err);
            else
                KeepOpenIfInRange(source, trusted, fd);
            return 0;
        }
    }
    if (fd < 0) return ListUnread(list, match->path, err);
    if (!DateListedLog(source, dater, fd)) {
        int readErr = errno;
        close(fd);
        return ListUnread(list, match->path, readErr);
    }
    if (IsCopyOfListed(list, fd)) {
        close(fd);
        return 1;
    }
    LogSummaryItem* item = LogsListAppend(list);
    if (item != nullptr)
        KeepOpenIfInRange(source, item, fd);
    else
        close(fd);
    return 1;
}

// A compressed log is never decoded twice for its dates: the ones a first
// decoding cannot settle the range with are left to the reading.
static int DateListedLog(LogSource* source, LineDater* dater, int fd) {
    LogList* list = &source->list;
    // The debugging table shows every log's dates before the reading.
    if (CompressionOfFd(fd) == Compression::kNone || source->settings.debug)
        return GetLogFileDateRangeFd(dater, fd, &list->scratch, list->scratch.size);
    int byReading = 0;
    if (!DateCompressedLogForRange(dater, fd, &list->scratch, list->rangeFirst, list->rangeLast,
                                   &byReading))
        return 0;
    if (byReading) list->scratch.status |= LOG_ITEM_DATED_BY_READING;
    return 1;
}

// A file that could not be opened, read or dated: named with its reason and
// listed without dates, but never in the summary file, so that the next run
// tries it again. 1: the list changed.
static int ListUnread(LogList* list, const char* path, int err) {
    RecordSkipped(list, path, err);
    WriteCannotOpen(path);
    list->scratch.firstTime = 0;
    list->scratch.lastTime = 0;
    list->scratch.status |= LOG_ITEM_UNREAD;
    LogsListAppend(list);
    return 1;
}

// The opened file is the one dated: its own time and inode go with the
// dates into the summary.
static void TakeOpenedIdentity(LogSummaryItem* scratch, const struct stat* st) {
    scratch->datedMtime = static_cast<int64_t>(st->st_mtime);
    scratch->datedInode = static_cast<uint64_t>(st->st_ino);
}

static void FillScratchItem(LogList* list, const LogMatch* match) {
    CopyText(list->scratch.path, match->path);
    list->scratch.size = match->size;
    list->scratch.firstTime = 0;
    list->scratch.lastTime = 0;
    list->scratch.datedMtime = match->mtime;
    list->scratch.datedInode = match->ino;
    list->scratch.status = LOG_ITEM_FOUND;
    list->scratch.dev = match->dev;
    list->scratch.ino = match->ino;
    list->scratch.fd = -1;
    list->scratch.listedFirstTime = 0;
    list->scratch.listedLastTime = 0;
    list->scratch.note = nullptr;
    list->scratch.next = nullptr;
}

// The listed item whose path and identity the scratch item has, marked
// found; null when the file has to be read for its dates.
static LogSummaryItem* FileShouldBeScanned(LogList* list) {
    for (LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        if (strcmp(item->path, list->scratch.path) != 0) continue;
        if (!SameIdentity(item, &list->scratch)) return nullptr;
        item->status = LOG_ITEM_FOUND;
        // An older summary's entry is written again with the identity.
        item->datedMtime = list->scratch.datedMtime;
        item->datedInode = list->scratch.datedInode;
        return item;
    }
    return nullptr;
}

// Equal sizes alone prove nothing: a rotation renames logs of equal size
// over each other. An older summary's entry knew only the size, and one
// without dates may be a log that the older format kept from ever being
// read again after a failed open: it is dated again.
static int SameIdentity(const LogSummaryItem* item, const LogSummaryItem* scratch) {
    if (item->size != scratch->size) return 0;
    if (item->datedMtime == 0 && item->datedInode == 0)
        return item->size == 0 || item->firstTime != 0;
    return item->datedMtime == scratch->datedMtime && item->datedInode == scratch->datedInode;
}

// The scratch item replaces the listed one of its path, or is appended;
// returns the item, null when no memory was left for a new one.
static LogSummaryItem* LogsListAppend(LogList* list) {
    LogSummaryItem** link = &list->root;
    for (LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        if (strcmp(item->path, list->scratch.path) == 0) {
            ReleaseHeldLog(list, item);
            item->size = list->scratch.size;
            item->firstTime = list->scratch.firstTime;
            item->lastTime = list->scratch.lastTime;
            item->datedMtime = list->scratch.datedMtime;
            item->datedInode = list->scratch.datedInode;
            item->status = list->scratch.status;
            item->dev = list->scratch.dev;
            item->ino = list->scratch.ino;
            return item;
        }
        link = &item->next;
    }
    // Without memory the log is left out of the list, which still serves.
    LogSummaryItem* added = static_cast<LogSummaryItem*>(malloc(sizeof(LogSummaryItem)));
    if (added == nullptr) return nullptr;
    *added = list->scratch;
    added->fd = -1;
    added->next = nullptr;
    *link = added;
    return added;
}

// The scratch file (open as fd) is a copy of a listed log only when that log
// is present and unchanged in this run and holds the same bytes: the same
// file through a link, or equal contents. Equal sizes and dates alone prove
// nothing: rotation renames logs with their sizes and dates, and two logs
// may share both.
static int IsCopyOfListed(const LogList* list, int fd) {
    const LogSummaryItem* scratch = &list->scratch;
    for (const LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        if (item->dev == 0 && item->ino == 0) continue;
        if (strcmp(item->path, scratch->path) == 0) continue;
        if (item->dev == scratch->dev && item->ino == scratch->ino) return 1;
        // A last date the reading is yet to give tells nothing.
        const int lastKnown = !((item->status | scratch->status) & LOG_ITEM_DATED_BY_READING);
        if (item->size == scratch->size && item->firstTime == scratch->firstTime &&
            (!lastKnown || item->lastTime == scratch->lastTime) && SameBytes(fd, item)) {
            return 1;
        }
    }
    return 0;
}

static int SameBytes(int fd, const LogSummaryItem* item) {
    struct stat st;
    struct stat own;
    int err;
    int other = OpenLogFd(item->path, &st, &err);
    if (other < 0) return 0;
    int same = fstat(fd, &own) == 0 && st.st_size == own.st_size &&
               static_cast<uint64_t>(st.st_dev) == item->dev &&
               static_cast<uint64_t>(st.st_ino) == item->ino;
    unsigned char a[8192];
    unsigned char b[8192];
    for (off_t at = 0; same && at < own.st_size;) {
        ssize_t got = pread(fd, a, sizeof a, at);
        if (got <= 0 || pread(other, b, static_cast<size_t>(got), at) != got ||
            memcmp(a, b, static_cast<size_t>(got)) != 0) {
            same = 0;
            break;
        }
        at += got;
    }
    close(other);
    return same;
}

static int OverlapsRange(const LogSource* source, const LogSummaryItem* item) {
    if (item->size == 0 || item->firstTime == 0 || item->lastTime == 0) return 0;
    const ReaderSettings* settings = &source->settings;
    return CorrectGmtTime(settings, item->lastTime) >= source->list.rangeFirst &&
           CorrectGmtTime(settings, item->firstTime) <= source->list.rangeLast;
}

static void KeepOpenIfInRange(LogSource* source, LogSummaryItem* item, int fd) {
    LogList* list = &source->list;
    ReleaseHeldLog(list, item);
    if (list->heldLogs < MaxHeldLogs() && OverlapsRange(source, item)) {
        item->fd = fd;
        list->heldLogs++;
    } else {
        close(fd);
    }
}

// The logs the listing may hold open: a share of the descriptor limit as
// it stands now (a service's limit may be far below the usual 1024).
static int MaxHeldLogs() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    constexpr rlim_t kMostHeld = 1 << 20;
    rlim_t held = limit.rlim_cur == RLIM_INFINITY ? kMostHeld : limit.rlim_cur / kHeldShareOfLimit;
    return static_cast<int>(held < kMostHeld ? held : kMostHeld);
}

// The descriptor of path when it opens as the file of the identity; -1
// with the reason in *err otherwise (ENOENT: another file has the path).
static int OpenByIdentity(const char* path, uint64_t dev, uint64_t ino, int* err) {
    struct stat st;
    int fd = OpenLogFd(path, &st, err);
    if (fd < 0) return -1;
    if (static_cast<uint64_t>(st.st_dev) == dev && static_cast<uint64_t>(st.st_ino) == ino)
        return fd;
    close(fd);
    *err = ENOENT;
    return -1;
}

// Opens a listed log for reading: the file held since the listing, or the
// file of its identity, wherever a rotation since then has moved it (the
// item then names where it was found). 0 with the reason in *err when the
// file is gone.
static int OpenListedLog(LogSource* source, LogSummaryItem* item, int* err) {
    LogList* list = &source->list;
    if (item->fd >= 0) {
        int fd = item->fd;
        item->fd = -1;
        list->heldLogs--;
        return LogSourceOpenLogFd(source, fd);
    }
    int fd = OpenByIdentity(item->path, item->dev, item->ino, err);
    if (fd >= 0) return LogSourceOpenLogFd(source, fd);
    char moved[kPathSize];
    if (!LogSourceFindMovedLog(source, item->dev, item->ino, moved)) return 0;
    fd = OpenByIdentity(moved, item->dev, item->ino, err);
    if (fd < 0) return 0;
    CopyText(item->path, moved);
    return LogSourceOpenLogFd(source, fd);
}

int LogSourceFindMovedLog(LogSource* source, uint64_t dev, uint64_t ino, char (&path)[kPathSize]) {
    LogList* list = &source->list;
    if (FindIdentityInPattern(&source->search, list->logPattern, dev, ino, path)) return 1;
    return list->accessLogPattern[0] != '\0' &&
           FindIdentityInPattern(&source->search, list->accessLogPattern, dev, ino, path);
}

static int FindIdentityInPattern(LogSearch* search, const char* pattern, uint64_t dev, uint64_t ino,
                                 char (&path)[kPathSize]) {
    FindData found;
    int seen = 0;
    if (FindFirstMatch(search, pattern, &found) != 0) return 0;
    do {
        if (found.err != 0 || found.dev != dev || found.ino != ino) continue;
        CopyText(path, found.path);
        seen = 1;
        break;
    } while (FindNextMatch(search, &found) == 0);
    FindCloseMatches(search);
    return seen;
}

void LogSourceNameUnreadLog(LogSource* source, const char* path, int err) {
    RecordSkipped(&source->list, path, err);
}

static void RecordSkipped(LogList* list, const char* path, int err) {
    SkippedLog** link = &list->skipped;
    for (SkippedLog* s = list->skipped; s != nullptr; s = s->next) {
        if (strcmp(s->path, path) == 0) return;
        link = &s->next;
    }
    SkippedLog* added = static_cast<SkippedLog*>(malloc(sizeof(SkippedLog)));
    if (added == nullptr) return;
    CopyText(added->path, path);
    added->err = err;
    added->next = nullptr;
    *link = added;
}

int LogSourceNextLogItem(LogSource* source, LogStep* step) {
    LogList* list = &source->list;
    LogSourceCloseLog(source);
    LogSourceResetFormatState(source);
    step->first = !list->handingOutStarted;
    if (!list->handingOutStarted) {
        list->handingOutStarted = 1;
        list->current = list->root;
    } else if (list->current != nullptr) {
        list->current = list->current->next;
    }
    LogSummaryItem* item = list->current;
    step->item = item;
    step->kind = kLogStepInvalid;
    step->opened = 0;
    if (item == nullptr) return 0;
    if (item->size != 0 && item->firstTime != 0 && item->lastTime != 0) {
        item->listedFirstTime = item->firstTime;
        item->listedLastTime = item->lastTime;
        item->status |= LOG_ITEM_HANDED_OUT;
        item->firstTime = CorrectGmtTime(&source->settings, item->firstTime);
        item->lastTime = CorrectGmtTime(&source->settings, item->lastTime);
        if (item->lastTime >= list->rangeFirst && item->firstTime <= list->rangeLast) {
            step->kind = kLogStepInRange;
            list->logsInRange = 1;
            int err = 0;
            step->opened = OpenListedLog(source, item, &err);
            // Gone since the listing: named as a log that could not be
            // read, not passed over without a word.
            if (!step->opened)
                RecordSkipped(list, item->path, err != 0 ? err : ENOENT);
            else
                AttachReadingNote(source, item);
        } else {
            step->kind = kLogStepOutOfRange;
        }
    }
    return 1;
}

// The reading of the opened log reports to the item's note.
static void AttachReadingNote(LogSource* source, LogSummaryItem* item) {
    if (item->note == nullptr) {
        item->note = new (std::nothrow) ReadingNote();
        if (item->note == nullptr) OutOfMemory();
        item->note->wantsTail = (item->status & LOG_ITEM_DATED_BY_READING) != 0;
    }
    source->reader.file.note = item->note;
}

int LogSourceNextLogFile(LogSource* source) {
    LogStep step;
    while (LogSourceNextLogItem(source, &step)) {
        if (step.opened) return 1;
    }
    return 0;
}

void LogSourceNextLogFileDone(LogSource* source) {
    LogSourceCloseLog(source);
}

void LogSourceUninit(LogSource* source) {
    LogSourceCloseLog(source);
    FreeLogList(&source->list);
}

int32_t LogSourceRangeFirst(const LogSource* source) {
    return source->list.rangeFirst;
}
int32_t LogSourceRangeLast(const LogSource* source) {
    return source->list.rangeLast;
}
const char* LogSourceLogPattern(const LogSource* source) {
    return source->list.logPattern;
}
const char* LogSourceAccessLogPattern(const LogSource* source) {
    return source->list.accessLogPattern;
}

static void ReadSummaryFile(LogList* list) {
    FILE* file = OpenSummaryFile(list->summaryPath);
    if (file == nullptr) return;
    LineBuf line;
    SummaryFormat format = SummaryFormat::kOlder;
    // Entries of equal size and dates under two paths both stand: whether
    // one is a copy of the other is for the search to tell.
    while (ReadSummaryEntry(file, &line, &format, &list->scratch)) {
        if (format == SummaryFormat::kOlder) list->summaryIsOlder = 1;
        list->scratch.dev = 0;
        list->scratch.ino = 0;
        list->scratch.fd = -1;
        list->scratch.note = nullptr;
        LogsListAppend(list);
    }
    fclose(file);
}

// A file that cannot be read for its dates is named on the page.
static void WriteCannotOpen(const char* path) {
    OutText("ERROR: couldn't open log file ");
    OutHtml(path);
    OutText(".<p>\n");
}

}  // namespace tw
