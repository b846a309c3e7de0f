// The log list of a run: the summary file's entries merged with the logs
// the patterns find, and the handing out of the logs that overlap the range.
#include "didudaze/log_list.h"

#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "common/text.h"
#include "config/filename.h"
#include "didudaze/log_dates.h"
#include "didudaze/log_dir.h"
#include "didudaze/log_reader.h"
#include "didudaze/settings.h"
#include "didudaze/summary_file.h"

namespace tw {

// The log list and the range of the run.
static char mLogSearchSpec[kPathSize];
static char mCurLogFileSpec[kPathSize];
static char mLogDirWithSlash[kPathSize];
static char mCurLogDirWithSlash[kPathSize];
static char mSummaryFilename[kPathSize];
static LogSummaryItem* mpLogsRoot = nullptr;
static LogSummaryItem* mpCurLogSummary = nullptr;
// Tells the state before the first step from the state after the last, since mpCurLogSummary is
// null in both.
static int mHandingOutStarted = 0;
static int32_t mAnalysisRangeFirst_t = 0;
static int32_t mAnalysisRangeLast_t = 0;
static int mLogsInReportRange = 0;
static uint32_t mCurFileSize = 0;
// Scratch item shared by the steps that build the list: one step fills it, LogsListAppend copies
// it into the list, and the next file or summary entry overwrites it.
static LogSummaryItem mLogSummaryItem;

static void FreeLogList();
static int FileShouldBeScanned();
static void LogsListAppend();
static void ReadSummaryFile();
static void ReadScratchDates();
static int32_t AddWrapping(int32_t a, int32_t b);
static void FillScratchItem(const char* dir, const char* name, uint32_t size);

void LogList_Reset() {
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
}

// Builds the list in three passes: the entries of the summary file, the files found on disk, then
// the removal of entries no search confirmed. An entry whose path and size still match keeps its
// dates without its log being read again.
void DidudAze_Init(ReportRequest* req, int32_t first, int32_t last) {
    DidudAze_CloseLog();
    LogDir_Reset();
    FreeLogList();
    mpCurLogSummary = nullptr;
    mHandingOutStarted = 0;
    mLogsInReportRange = 0;
    mAnalysisRangeFirst_t = first;
    mAnalysisRangeLast_t = last;
    DidudAze_SetDebugEnabled(req->debug);

    DidudAze_SetupTimes();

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
    // Has to precede the searches: FileShouldBeScanned compares the files found with these
    // entries, and without them the dates of each log would be read anew.
    ReadSummaryFile();

    int changed = 0;
    FindData found;
    if (_findfirst(mLogSearchSpec, &found) == 0) {
        do {
            // In a do-while, continue jumps to the condition, so _findnext still moves on to the
            // next name.
            if (!FileIsntDots(found.name)) continue;
            FillScratchItem(mLogDirWithSlash, found.name, found.size);
            if (FileShouldBeScanned()) {
                mCurFileSize = found.size;
                ReadScratchDates();
                LogsListAppend();
                changed = 1;
            }
        } while (_findnext(0, &found) == 0);
        _findclose(0);
    }
    // The access log skips the FileShouldBeScanned test: its dates are read again even at an
    // unchanged size, and a match makes the summary file be rewritten.
    if (mCurLogFileSpec[0] != '\0' && _findfirst(mCurLogFileSpec, &found) == 0) {
        do {
            if (!FileIsntDots(found.name)) continue;
            FillScratchItem(mCurLogDirWithSlash, found.name, found.size);
            mCurFileSize = found.size;
            ReadScratchDates();
            LogsListAppend();
            changed = 1;
        } while (_findnext(0, &found) == 0);
        _findclose(0);
    }

    // link points at the pointer that leads to the current item, so the head is unlinked like any
    // other item. After a removal link stays put, because *link already holds the next item.
    LogSummaryItem** link = &mpLogsRoot;
    while (*link != nullptr) {
        LogSummaryItem* item = *link;
        if (item->status == LOG_ITEM_FROM_SUMMARY) {
            *link = item->next;
            free(item);
            changed = 1;
        } else {
            link = &item->next;
        }
    }

    // Written before any item is handed out: DidudAze_NextLogItem adds the GMT offset to the dates
    // in the list, and the summary file must hold them without it.
    if (changed) WriteSummaryFile(mSummaryFilename, mpLogsRoot);
}

int DidudAze_LogFilesFound() {
    return mpLogsRoot != nullptr ? 1 : 0;
}

int DidudAze_LogsInRange() {
    return mLogsInReportRange;
}

// The pointer lasts until DidudAze_Init, DidudAze_Uninit or LogList_Reset frees the items. Dated
// items already stepped over include the GMT offset, the others do not.
const LogSummaryItem* DidudAze_LogList() {
    return mpLogsRoot;
}

const char* DidudAze_SummaryFilename() {
    return mSummaryFilename;
}

static void FillScratchItem(const char* dir, const char* name, uint32_t size) {
    FormatText(mLogSummaryItem.path, "%s%s", dir, name);
    mLogSummaryItem.size = size;
    mLogSummaryItem.firstTime = 0;
    mLogSummaryItem.lastTime = 0;
    mLogSummaryItem.status = LOG_ITEM_FOUND;
    mLogSummaryItem.next = nullptr;
}

// Looks the scratch item up by its exact path. With a listed size of 5000, a file of 5000 bytes is
// marked as found and gives 0; at 5200 bytes it gives 1, and its dates must be read again.
static int FileShouldBeScanned() {
    for (LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        if (strcmp(item->path, mLogSummaryItem.path) != 0) continue;
        if (item->size != mLogSummaryItem.size) return 1;
        item->status = LOG_ITEM_FOUND;
        return 0;
    }
    return 1;
}

// A file with the size and the dates of a listed one under another name is
// taken for a copy of it and left out.
static void LogsListAppend() {
    // When the loop runs out, link is the next field of the last item, or mpLogsRoot for an empty
    // list, so new logs join at the tail in the order they were met.
    LogSummaryItem** link = &mpLogsRoot;
    for (LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        if (strcmp(item->path, mLogSummaryItem.path) == 0) {
            item->size = mLogSummaryItem.size;
            item->firstTime = mLogSummaryItem.firstTime;
            item->lastTime = mLogSummaryItem.lastTime;
            item->status = mLogSummaryItem.status;
            return;
        }
        if (item->size == mLogSummaryItem.size && item->firstTime == mLogSummaryItem.firstTime &&
            item->lastTime == mLogSummaryItem.lastTime) {
            return;
        }
        link = &item->next;
    }
    // Without memory the log is left out of the list, which still serves.
    LogSummaryItem* added = static_cast<LogSummaryItem*>(malloc(sizeof(LogSummaryItem)));
    if (added == nullptr) return;
    *added = mLogSummaryItem;
    added->next = nullptr;
    *link = added;
}

static void FreeLogList() {
    LogSummaryItem* item = mpLogsRoot;
    while (item != nullptr) {
        LogSummaryItem* next = item->next;
        free(item);
        item = next;
    }
    mpLogsRoot = nullptr;
    mpCurLogSummary = nullptr;
}

int DidudAze_NextLogItem(LogStep* step) {
    DidudAze_CloseLog();
    DidudAze_ResetFormatState();
    step->first = !mHandingOutStarted;
    if (!mHandingOutStarted) {
        mHandingOutStarted = 1;
        mpCurLogSummary = mpLogsRoot;
    } else if (mpCurLogSummary != nullptr) {
        // Once past the end the cursor stays null, so further calls keep returning 0 and do not
        // start over.
        mpCurLogSummary = mpCurLogSummary->next;
    }
    LogSummaryItem* item = mpCurLogSummary;
    step->item = item;
    step->kind = kLogStepInvalid;
    step->opened = 0;
    if (item == nullptr) return 0;
    if (item->size != 0 && item->firstTime != 0 && item->lastTime != 0) {
        int32_t offset = DidudAze_GmtOffset();
        // The offset goes into the list item itself. It may be added only once per item, which
        // holds because the cursor never moves back and DidudAze_Init builds a fresh list.
        item->firstTime = AddWrapping(item->firstTime, offset);
        item->lastTime = AddWrapping(item->lastTime, offset);
        // Both ends count: for a range of 100 to 200, a log of 50 to 100 overlaps and one of 201
        // to 300 does not.
        if (item->lastTime >= mAnalysisRangeFirst_t && item->firstTime <= mAnalysisRangeLast_t) {
            step->kind = kLogStepInRange;
            // Set before the log is opened, so a log that then fails to open still counts as in
            // range.
            mLogsInReportRange = 1;
            step->opened = DidudAze_OpenLog(item->path);
        } else {
            step->kind = kLogStepOutOfRange;
        }
    }
    return 1;
}

int DidudAze_NextLogFile() {
    LogStep step;
    while (DidudAze_NextLogItem(&step)) {
        if (step.opened) return 1;
    }
    return 0;
}

void DidudAze_NextLogFile_Done() {
    DidudAze_CloseLog();
}

void DidudAze_Uninit() {
    DidudAze_CloseLog();
    FreeLogList();
}

int32_t DidudAze_RangeFirst() {
    return mAnalysisRangeFirst_t;
}
int32_t DidudAze_RangeLast() {
    return mAnalysisRangeLast_t;
}
const char* DidudAze_LogPattern() {
    return mLogSearchSpec;
}
const char* DidudAze_AccessLogPattern() {
    return mCurLogFileSpec;
}

static void ReadSummaryFile() {
    FILE* file = OpenSummaryFile(mSummaryFilename);
    if (file == nullptr) return;
    LineBuf line;
    while (ReadSummaryEntry(file, &line, &mLogSummaryItem)) LogsListAppend();
    fclose(file);
}

// The dates of the scratch item's file; a file that cannot be opened is
// named on the page and stays undated.
static void ReadScratchDates() {
    DidudAze_ResetFormatState();
    // mCurFileSize must already hold the size of this file; both searches set it just before the
    // call.
    if (!GetLogFileDateRange(&mLogSummaryItem, mCurFileSize)) {
        OutText("ERROR: couldn't open log file ");
        OutHtml(mLogSummaryItem.path);
        OutText(".<p>\n");
    }
}

// Adds in unsigned arithmetic, because overflow of signed integers is undefined in C++: 2147483647
// plus 1 gives -2147483648.
static int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace tw
