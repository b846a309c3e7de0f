// The log list of a run: the summary file's entries merged with the logs
// the patterns find, and the handing out of the logs that overlap the range.
#include "logsource/log_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "common/text.h"
#include "config/filename.h"
#include "logsource/local_time.h"
#include "logsource/log_dates.h"
#include "logsource/log_dir.h"
#include "logsource/log_reader.h"
#include "logsource/settings.h"
#include "logsource/summary_file.h"

namespace tw {

// The log list and the range of the run.
static char mLogSearchSpec[kPathSize];
static char mCurLogFileSpec[kPathSize];
static char mLogDirWithSlash[kPathSize];
static char mCurLogDirWithSlash[kPathSize];
static char mSummaryFilename[kPathSize];
static LogSummaryItem* mpLogsRoot = nullptr;
static LogSummaryItem* mpCurLogSummary = nullptr;
static int mHandingOutStarted = 0;
static int32_t mAnalysisRangeFirst_t = 0;
static int32_t mAnalysisRangeLast_t = 0;
static int mLogsInReportRange = 0;
static uint32_t mCurFileSize = 0;
static LogSummaryItem mLogSummaryItem;
static SkippedLog* mpSkippedLogs = nullptr;
static int mHeldLogs = 0;

// Logs in the range are held open from the listing on, so that a rotation
// during the run cannot take a listed log away before it is read; past this
// many, a log is opened again by its path and found by its identity.
static constexpr int kMaxHeldLogs = 256;

// One match of the two patterns, in search order.
struct LogMatch {
    char path[kPathSize];
    uint32_t size;
    uint64_t dev;
    uint64_t ino;
    int err;  // 0: a regular file; else why it is no log (see FindData)
    int fromAccessLog;
};

// Every match of the run, gathered before any is listed: whether a listed
// log is present depends on the whole search, not on the matches so far.
static LogMatch* mMatches = nullptr;
static size_t mMatchCount = 0;

static void FreeLogList();
static void FreeSkippedLogs();
static void CollectMatches(const char* pattern, const char* dir, int fromAccessLog);
static void MarkPresentEntries();
static int ListMatch(const LogMatch* match);
static LogSummaryItem* FileShouldBeScanned();
static LogSummaryItem* LogsListAppend();
static int IsCopyOfListed(int fd);
static int SameBytes(int fd, const LogSummaryItem* item);
static void KeepOpenIfInRange(LogSummaryItem* item, int fd);
static int OverlapsRange(const LogSummaryItem* item);
static void ReleaseFd(LogSummaryItem* item);
static int OpenListedLog(LogSummaryItem* item);
static int FindMovedLog(const LogSummaryItem* item, const char* pattern, const char* dir);
static void RecordSkipped(const char* path, int err);
static void ReadSummaryFile();
static void WriteCannotOpen(const char* path);
static void FillScratchItem(const LogMatch* match);

void LogListReset() {
    FreeLogList();
    mLogSearchSpec[0] = '\0';
    mCurLogFileSpec[0] = '\0';
    mLogDirWithSlash[0] = '\0';
    mCurLogDirWithSlash[0] = '\0';
    mSummaryFilename[0] = '\0';
    mpCurLogSummary = nullptr;
    mHandingOutStarted = 0;
    mAnalysisRangeFirst_t = 0;
    mAnalysisRangeLast_t = 0;
    mLogsInReportRange = 0;
    mCurFileSize = 0;
    memset(&mLogSummaryItem, 0, sizeof mLogSummaryItem);
    mLogSummaryItem.fd = -1;
    FreeSkippedLogs();
    free(mMatches);
    mMatches = nullptr;
    mMatchCount = 0;
}

void LogSourceInit(ReportRequest* req, int32_t first, int32_t last) {
    LogSourceCloseLog();
    LogDirReset();
    FreeLogList();
    FreeSkippedLogs();
    mpCurLogSummary = nullptr;
    mHandingOutStarted = 0;
    mLogsInReportRange = 0;
    mAnalysisRangeFirst_t = first;
    mAnalysisRangeLast_t = last;
    LogSourceSetDebugEnabled(req->debug);

    LogSourceSetupTimes();

    CopyText(mCurLogFileSpec, req->accessLog);

    // The summary file always lies beside the logs: a name that could lead
    // elsewhere gives way to the default one.
    if (!IsPlainFileName(req->summary)) CreateDefaultSummaryName(req->summary, req->logs);

    CopyText(mLogSearchSpec, req->logs);
    MakeDirWithSlash(mLogDirWithSlash, mLogSearchSpec);
    mCurLogDirWithSlash[0] = '\0';
    if (mCurLogFileSpec[0] != '\0') MakeDirWithSlash(mCurLogDirWithSlash, mCurLogFileSpec);

    // A summary path cut at the width of a path could name another file of
    // the directory, the log itself among them: it is not used at all.
    if (FormatText(mSummaryFilename, "%s%s.TWS", mLogDirWithSlash, req->summary) != 0) {
        mSummaryFilename[0] = '\0';
    }
    ReadSummaryFile();

    RemoveStaleSummaryTemps(mSummaryFilename);

    CollectMatches(mLogSearchSpec, mLogDirWithSlash, 0);
    if (mCurLogFileSpec[0] != '\0') CollectMatches(mCurLogFileSpec, mCurLogDirWithSlash, 1);
    MarkPresentEntries();
    int changed = 0;
    for (size_t i = 0; i < mMatchCount; i++) {
        if (ListMatch(&mMatches[i])) changed = 1;
    }
    free(mMatches);
    mMatches = nullptr;
    mMatchCount = 0;

    LogSummaryItem** link = &mpLogsRoot;
    while (*link != nullptr) {
        LogSummaryItem* item = *link;
        if (item->status == LOG_ITEM_FROM_SUMMARY) {
            *link = item->next;
            ReleaseFd(item);
            free(item);
            changed = 1;
        } else {
            link = &item->next;
        }
    }

    if (changed) WriteSummaryFile(mSummaryFilename, mpLogsRoot);
}

int LogSourceLogFilesFound() {
    return mpLogsRoot != nullptr ? 1 : 0;
}

int LogSourceLogsInRange() {
    return mLogsInReportRange;
}

const LogSummaryItem* LogSourceLogList() {
    return mpLogsRoot;
}

const char* LogSourceSummaryFilename() {
    return mSummaryFilename;
}

const SkippedLog* LogSourceSkippedLogs() {
    return mpSkippedLogs;
}

static void CollectMatches(const char* pattern, const char* dir, int fromAccessLog) {
    FindData found;
    size_t room = mMatchCount;
    if (FindFirstMatch(pattern, &found) == 0) {
        do {
            if (!FileIsntDots(found.name)) continue;
            if (mMatchCount == room) {
                size_t more = room == 0 ? 64 : room * 2;
                void* grown = realloc(mMatches, more * sizeof(LogMatch));
                // Without memory the rest of the matches are left out, as a
                // log is left out of the list.
                if (grown == nullptr) break;
                mMatches = static_cast<LogMatch*>(grown);
                room = more;
            }
            LogMatch* match = &mMatches[mMatchCount++];
            FormatText(match->path, "%s%s", dir, found.name);
            match->size = found.size;
            match->dev = found.dev;
            match->ino = found.ino;
            match->err = found.err;
            match->fromAccessLog = fromAccessLog;
        } while (FindNextMatch(0, &found) == 0);
        FindCloseMatches(0);
    }
    int err;
    const char* fault = FindFault(&err);
    if (fault != nullptr) RecordSkipped(fault, err);
}

// A summary entry counts as present and unchanged when a regular file of
// its size is found under its path; it then takes that file's identity, and
// an entry without one can be the original of no copy.
static void MarkPresentEntries() {
    for (LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        item->dev = 0;
        item->ino = 0;
        for (size_t i = 0; i < mMatchCount; i++) {
            const LogMatch* match = &mMatches[i];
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
static int ListMatch(const LogMatch* match) {
    FillScratchItem(match);
    if (match->err != 0) {
        // Not a log at all, and never opened: a FIFO or a device would block
        // the run or never end. Listed without dates, as an unreadable log.
        RecordSkipped(match->path, match->err);
        WriteCannotOpen(match->path);
        LogsListAppend();
        return 1;
    }
    struct stat st;
    int err = 0;
    int fd = OpenLogFd(match->path, &st, &err);
    int sameFile = fd >= 0 && static_cast<uint64_t>(st.st_dev) == match->dev &&
                   static_cast<uint64_t>(st.st_ino) == match->ino;
    if (fd >= 0 && !sameFile) {
        // Renamed between the search and the opening: the open file is the
        // one listed, with its own size and dates.
        mLogSummaryItem.size = static_cast<uint32_t>(st.st_size);
        mLogSummaryItem.dev = static_cast<uint64_t>(st.st_dev);
        mLogSummaryItem.ino = static_cast<uint64_t>(st.st_ino);
    }
    if (!match->fromAccessLog && (fd < 0 || sameFile)) {
        LogSummaryItem* trusted = FileShouldBeScanned();
        if (trusted != nullptr) {
            trusted->dev = mLogSummaryItem.dev;
            trusted->ino = mLogSummaryItem.ino;
            if (fd < 0)
                RecordSkipped(match->path, err);
            else
                KeepOpenIfInRange(trusted, fd);
            return 0;
        }
    }
    if (fd < 0) {
        RecordSkipped(match->path, err);
        WriteCannotOpen(match->path);
        LogsListAppend();
        return 1;
    }
    mCurFileSize = mLogSummaryItem.size;
    LogSourceResetFormatState();
    if (!GetLogFileDateRangeFd(fd, &mLogSummaryItem, mCurFileSize)) {
        WriteCannotOpen(match->path);
    }
    if (IsCopyOfListed(fd)) {
        close(fd);
        return 1;
    }
    LogSummaryItem* item = LogsListAppend();
    if (item != nullptr)
        KeepOpenIfInRange(item, fd);
    else
        close(fd);
    return 1;
}

static void FillScratchItem(const LogMatch* match) {
    CopyText(mLogSummaryItem.path, match->path);
    mLogSummaryItem.size = match->size;
    mLogSummaryItem.firstTime = 0;
    mLogSummaryItem.lastTime = 0;
    mLogSummaryItem.status = LOG_ITEM_FOUND;
    mLogSummaryItem.dev = match->dev;
    mLogSummaryItem.ino = match->ino;
    mLogSummaryItem.fd = -1;
    mLogSummaryItem.next = nullptr;
}

// The listed item whose path and size the scratch item has, marked found;
// null when the file has to be read for its dates.
static LogSummaryItem* FileShouldBeScanned() {
    for (LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        if (strcmp(item->path, mLogSummaryItem.path) != 0) continue;
        if (item->size != mLogSummaryItem.size) return nullptr;
        item->status = LOG_ITEM_FOUND;
        return item;
    }
    return nullptr;
}

// The scratch item replaces the listed one of its path, or is appended;
// returns the item, null when no memory was left for a new one.
static LogSummaryItem* LogsListAppend() {
    LogSummaryItem** link = &mpLogsRoot;
    for (LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        if (strcmp(item->path, mLogSummaryItem.path) == 0) {
            ReleaseFd(item);
            item->size = mLogSummaryItem.size;
            item->firstTime = mLogSummaryItem.firstTime;
            item->lastTime = mLogSummaryItem.lastTime;
            item->status = mLogSummaryItem.status;
            item->dev = mLogSummaryItem.dev;
            item->ino = mLogSummaryItem.ino;
            return item;
        }
        link = &item->next;
    }
    // Without memory the log is left out of the list, which still serves.
    LogSummaryItem* added = static_cast<LogSummaryItem*>(malloc(sizeof(LogSummaryItem)));
    if (added == nullptr) return nullptr;
    *added = mLogSummaryItem;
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
static int IsCopyOfListed(int fd) {
    const LogSummaryItem* scratch = &mLogSummaryItem;
    for (const LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        if (item->dev == 0 && item->ino == 0) continue;
        if (strcmp(item->path, scratch->path) == 0) continue;
        if (item->dev == scratch->dev && item->ino == scratch->ino) return 1;
        if (item->size == scratch->size && item->firstTime == scratch->firstTime &&
            item->lastTime == scratch->lastTime && SameBytes(fd, item)) {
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

static int OverlapsRange(const LogSummaryItem* item) {
    if (item->size == 0 || item->firstTime == 0 || item->lastTime == 0) return 0;
    return CorrectGmtTime(item->lastTime) >= mAnalysisRangeFirst_t &&
           CorrectGmtTime(item->firstTime) <= mAnalysisRangeLast_t;
}

static void KeepOpenIfInRange(LogSummaryItem* item, int fd) {
    ReleaseFd(item);
    if (mHeldLogs < kMaxHeldLogs && OverlapsRange(item)) {
        item->fd = fd;
        mHeldLogs++;
    } else {
        close(fd);
    }
}

static void ReleaseFd(LogSummaryItem* item) {
    if (item->fd < 0) return;
    close(item->fd);
    item->fd = -1;
    mHeldLogs--;
}

// Opens a listed log for reading: the file held since the listing, or the
// file of its identity, wherever a rotation since then has moved it.
static int OpenListedLog(LogSummaryItem* item) {
    if (item->fd >= 0) {
        int fd = item->fd;
        item->fd = -1;
        mHeldLogs--;
        return LogSourceOpenLogFd(fd);
    }
    struct stat st;
    int err;
    int fd = OpenLogFd(item->path, &st, &err);
    if (fd >= 0) {
        if (static_cast<uint64_t>(st.st_dev) == item->dev &&
            static_cast<uint64_t>(st.st_ino) == item->ino) {
            return LogSourceOpenLogFd(fd);
        }
        close(fd);
    }
    if (FindMovedLog(item, mLogSearchSpec, mLogDirWithSlash)) return 1;
    if (mCurLogFileSpec[0] != '\0' && FindMovedLog(item, mCurLogFileSpec, mCurLogDirWithSlash)) {
        return 1;
    }
    return 0;
}

static int FindMovedLog(const LogSummaryItem* item, const char* pattern, const char* dir) {
    FindData found;
    int opened = 0;
    if (FindFirstMatch(pattern, &found) != 0) return 0;
    do {
        if (found.err != 0 || found.dev != item->dev || found.ino != item->ino) continue;
        char path[kPathSize];
        FormatText(path, "%s%s", dir, found.name);
        struct stat st;
        int err;
        int fd = OpenLogFd(path, &st, &err);
        if (fd < 0) continue;
        if (static_cast<uint64_t>(st.st_dev) == item->dev &&
            static_cast<uint64_t>(st.st_ino) == item->ino) {
            opened = LogSourceOpenLogFd(fd);
            break;
        }
        close(fd);
    } while (FindNextMatch(0, &found) == 0);
    FindCloseMatches(0);
    return opened;
}

static void RecordSkipped(const char* path, int err) {
    SkippedLog** link = &mpSkippedLogs;
    for (SkippedLog* s = mpSkippedLogs; s != nullptr; s = s->next) {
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

static void FreeSkippedLogs() {
    SkippedLog* s = mpSkippedLogs;
    while (s != nullptr) {
        SkippedLog* next = s->next;
        free(s);
        s = next;
    }
    mpSkippedLogs = nullptr;
}

static void FreeLogList() {
    LogSummaryItem* item = mpLogsRoot;
    while (item != nullptr) {
        LogSummaryItem* next = item->next;
        ReleaseFd(item);
        free(item);
        item = next;
    }
    mpLogsRoot = nullptr;
    mpCurLogSummary = nullptr;
}

int LogSourceNextLogItem(LogStep* step) {
    LogSourceCloseLog();
    LogSourceResetFormatState();
    step->first = !mHandingOutStarted;
    if (!mHandingOutStarted) {
        mHandingOutStarted = 1;
        mpCurLogSummary = mpLogsRoot;
    } else if (mpCurLogSummary != nullptr) {
        mpCurLogSummary = mpCurLogSummary->next;
    }
    LogSummaryItem* item = mpCurLogSummary;
    step->item = item;
    step->kind = kLogStepInvalid;
    step->opened = 0;
    if (item == nullptr) return 0;
    if (item->size != 0 && item->firstTime != 0 && item->lastTime != 0) {
        item->firstTime = CorrectGmtTime(item->firstTime);
        item->lastTime = CorrectGmtTime(item->lastTime);
        if (item->lastTime >= mAnalysisRangeFirst_t && item->firstTime <= mAnalysisRangeLast_t) {
            step->kind = kLogStepInRange;
            mLogsInReportRange = 1;
            step->opened = OpenListedLog(item);
        } else {
            step->kind = kLogStepOutOfRange;
        }
    }
    return 1;
}

int LogSourceNextLogFile() {
    LogStep step;
    while (LogSourceNextLogItem(&step)) {
        if (step.opened) return 1;
    }
    return 0;
}

void LogSourceNextLogFileDone() {
    LogSourceCloseLog();
}

void LogSourceUninit() {
    LogSourceCloseLog();
    FreeLogList();
}

int32_t LogSourceRangeFirst() {
    return mAnalysisRangeFirst_t;
}
int32_t LogSourceRangeLast() {
    return mAnalysisRangeLast_t;
}
const char* LogSourceLogPattern() {
    return mLogSearchSpec;
}
const char* LogSourceAccessLogPattern() {
    return mCurLogFileSpec;
}

static void ReadSummaryFile() {
    FILE* file = OpenSummaryFile(mSummaryFilename);
    if (file == nullptr) return;
    LineBuf line;
    // Entries of equal size and dates under two paths both stand: whether
    // one is a copy of the other is for the search to tell.
    while (ReadSummaryEntry(file, &line, &mLogSummaryItem)) {
        mLogSummaryItem.dev = 0;
        mLogSummaryItem.ino = 0;
        mLogSummaryItem.fd = -1;
        LogsListAppend();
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
