// Log discovery, the log list and the log summary files of the log source.
#include "didudaze/log_dir.h"

#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/output.h"
#include "common/text.h"
#include "config/filename.h"
#include "didudaze/didudaze.h"

namespace tw {

static const char kSummaryVersion[] = "1.5";
static const char kSummaryYear0[] = "!Year0=1970";
static constexpr long kDateWindow = 2000;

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

// The one directory search.
static glob_t mGlob;
static int mGlobActive = 0;
static size_t mGlobIndex = 0;

static void FreeLogList();
static int FileShouldBeScanned();
static void LogsListAppend();
static void ReadSummaryFile();
static void WriteSummaryFile();
static void WriteSummaryFileHeaders(FILE* file);
static void GetLogFileDateRange();
static void PrintDebugHeader();
static int32_t AddWrapping(int32_t a, int32_t b);
static void FillScratchItem(const char* dir, const char* name, uint32_t size);

void LogDir_Reset() {
    _findclose(0);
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

// ---------------------------------------------------------- directory search

int _findfirst(const char* pattern, FindData* data) {
    if (pattern == nullptr || pattern[0] == '\0') return -1;
    _findclose(0);
    mGlobIndex = 0;
    if (glob(pattern, 0, nullptr, &mGlob) != 0) {
        globfree(&mGlob);
        return -1;
    }
    mGlobActive = 1;
    if (_findnext(0, data) != 0) {
        _findclose(0);
        return -1;
    }
    return 0;
}

int _findnext(int handle, FindData* data) {
    (void)handle;
    if (!mGlobActive || mGlobIndex >= mGlob.gl_pathc) return -1;
    const char* path = mGlob.gl_pathv[mGlobIndex];
    memset(data, 0, sizeof *data);
    struct stat st;
    if (stat(path, &st) == 0) data->size = static_cast<uint32_t>(st.st_size);
    const char* slash = strrchr(path, '/');
    CopyText(data->name, slash != nullptr ? slash + 1 : path);
    mGlobIndex++;
    return 0;
}

int _findclose(int handle) {
    (void)handle;
    if (mGlobActive) globfree(&mGlob);
    mGlobActive = 0;
    mGlobIndex = 0;
    return 0;
}

int FileIsntDots(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
    return 1;
}

void MakeDirWithSlash(char (&dst)[kPathSize], const char* path) {
    const char* slash = path != nullptr ? strrchr(path, '/') : nullptr;
    if (slash == nullptr) {
        dst[0] = '\0';
        return;
    }
    CopyTextLen(dst, sizeof dst, path, static_cast<size_t>(slash - path + 1));
}

void CreateDefaultSummaryName(char (&dst)[kPathSize], const char* pattern) {
    const char* slash = pattern != nullptr ? strrchr(pattern, '/') : nullptr;
    if (slash == nullptr || slash[1] == '\0') {
        CopyText(dst, "summary");
        return;
    }
    size_t len = 0;
    for (const char* p = slash + 1; *p != '\0' && len < sizeof dst - 1; p++) {
        char c = *p;
        if (c == '*')
            c = 's';
        else if (c == '?')
            c = 'q';
        else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
        dst[len++] = c;
    }
    dst[len] = '\0';
}

// ------------------------------------------------------------------ opening

void DidudAze_Init(ReportRequest* req, int32_t first, int32_t last) {
    DidudAze_CloseLog();
    _findclose(0);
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
    ReadSummaryFile();

    int changed = 0;
    FindData found;
    if (_findfirst(mLogSearchSpec, &found) == 0) {
        do {
            if (!FileIsntDots(found.name)) continue;
            FillScratchItem(mLogDirWithSlash, found.name, found.size);
            if (FileShouldBeScanned()) {
                mCurFileSize = found.size;
                GetLogFileDateRange();
                LogsListAppend();
                changed = 1;
            }
        } while (_findnext(0, &found) == 0);
        _findclose(0);
    }
    if (mCurLogFileSpec[0] != '\0' && _findfirst(mCurLogFileSpec, &found) == 0) {
        do {
            if (!FileIsntDots(found.name)) continue;
            FillScratchItem(mCurLogDirWithSlash, found.name, found.size);
            mCurFileSize = found.size;
            GetLogFileDateRange();
            LogsListAppend();
            changed = 1;
        } while (_findnext(0, &found) == 0);
        _findclose(0);
    }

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

    if (changed) WriteSummaryFile();
}

int DidudAze_LogFilesFound() {
    return mpLogsRoot != nullptr ? 1 : 0;
}

int DidudAze_LogsInRange() {
    return mLogsInReportRange;
}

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

// ---------------------------------------------------------- handing out

int DidudAze_NextLogFile() {
    DidudAze_CloseLog();
    DidudAze_ResetFormatState();
    int debug = DidudAze_DebugEnabled();
    for (;;) {
        if (!mHandingOutStarted) {
            mHandingOutStarted = 1;
            mpCurLogSummary = mpLogsRoot;
            if (debug) PrintDebugHeader();
        } else {
            if (mpCurLogSummary != nullptr) mpCurLogSummary = mpCurLogSummary->next;
            if (debug) OutText("</td></tr>\n");
        }
        LogSummaryItem* item = mpCurLogSummary;
        if (item == nullptr) return 0;
        if (debug) {
            OutText("<tr><td>");
            OutHtml(item->path);
            OutF("</td><td align=right>%u</td>", item->size);
        }
        if (item->size != 0 && item->firstTime != 0 && item->lastTime != 0) {
            int32_t offset = DidudAze_GmtOffset();
            item->firstTime = AddWrapping(item->firstTime, offset);
            item->lastTime = AddWrapping(item->lastTime, offset);
            if (debug) {
                time_t t = item->firstTime;
                OutText("<td>");
                OutHtml(ctime(&t));
                OutText("</td>");
                t = item->lastTime;
                OutText("<td>");
                OutHtml(ctime(&t));
                OutText("</td>");
            }
            if (item->lastTime >= mAnalysisRangeFirst_t &&
                item->firstTime <= mAnalysisRangeLast_t) {
                if (debug) OutText("<td align=center>YES</td><td>\n");
                mLogsInReportRange = 1;
                if (DidudAze_OpenLog(item->path)) return 1;
            } else if (debug) {
                OutText("<td align=center>No</td><td>\n");
            }
        } else if (debug) {
            OutText(
                "<td colspan=2 align=center>invalid size or dates. probably not a log "
                "file</td><td>");
        }
    }
}

void DidudAze_NextLogFile_Done() {
    DidudAze_CloseLog();
}

void DidudAze_Uninit() {
    DidudAze_CloseLog();
    FreeLogList();
}

static void OutNameOrUnknown(const char* label, const char* name, const char* tail) {
    OutText(label);
    if (name != nullptr)
        OutHtml(name);
    else
        OutText("unknown");
    OutText(tail);
}

static void PrintDebugHeader() {
    OutText("<tr><td colspan=6>");
    struct passwd* pw = getpwuid(getuid());
    OutNameOrUnknown("<b>User:</b> ", pw != nullptr ? pw->pw_name : nullptr, " / ");
    struct group* gr = getgrgid(getgid());
    OutNameOrUnknown("<b>Group:</b> ", gr != nullptr ? gr->gr_name : nullptr, "<br>");
    if (geteuid() != getuid()) {
        pw = getpwuid(geteuid());
        OutNameOrUnknown("<b>Effective User:</b> ", pw != nullptr ? pw->pw_name : nullptr, " / ");
        gr = getgrgid(getegid());
        OutNameOrUnknown("<b>Effective Group:</b> ", gr != nullptr ? gr->gr_name : nullptr, "<br>");
    }
    time_t t = mAnalysisRangeFirst_t;
    OutText("<b>Range start:</b> ");
    OutHtml(ctime(&t));
    OutText("<br>");
    t = mAnalysisRangeLast_t;
    OutText("<b>Range end:</b>   ");
    OutHtml(ctime(&t));
    OutText("<br>");
    OutText("<b>Log File Pattern:</b> ");
    OutHtml(mLogSearchSpec);
    OutText("<br>");
    if (mCurLogFileSpec[0] != '\0') {
        OutText("<b>AccessLog File Pattern:</b> ");
        OutHtml(mCurLogFileSpec);
        OutText("<br>");
    }
    OutText("</td></tr>\n");
    if (mpLogsRoot != nullptr) {
        OutText("<tr><td colspan=6 align=center><b>Log Files Found</b></td></tr>\n");
        OutText("<tr><td align=center><b>Filename</b></td><td align=center><b>Size</b></td>");
        OutText("<td align=center><b>start</b></td>");
        OutText("<td align=center><b>end</b></td>");
        OutText("<td align=center><b>In Range</b></td>");
        OutText("<td align=center><b>Format</b></td></tr>\n");
    } else {
        OutText("<tr><td colspan=6 align=center><b>No Files Found!</b>");
    }
}

static int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// ------------------------------------------------------------ summary file

// Every character of a number other than ',' and '-' adds to it as a digit
// would, whatever it is; a '-' anywhere makes it negative. Wraps in 32 bits.
static const char* ReadSummaryNumber(const char* p, uint32_t* value) {
    uint32_t v = 0;
    int negative = 0;
    while (*p != '\0' && *p != ',') {
        if (*p == '-')
            negative = 1;
        else
            v = v * 10u + static_cast<uint32_t>(static_cast<unsigned char>(*p) - '0');
        p++;
    }
    if (*p == ',') p++;
    *value = negative ? 0u - v : v;
    return p;
}

static void ReadSummaryFile() {
    if (mSummaryFilename[0] == '\0') return;
    FILE* file = fopen(mSummaryFilename, "rb");
    if (file == nullptr) return;
    char line[kLineSize];
    while (ReadLine(file) > 0) {
        CopyText(line, DidudAze_LineBuf());
        if (line[0] == '\0' || line[0] == '#') continue;
        if (strncmp(line, "!Version=", 9) == 0) {
            if (strcmp(line + 9, kSummaryVersion) == 0) continue;
            break;
        }
        if (strncmp(line, "!Year0=", 7) == 0) {
            if (strcmp(line, kSummaryYear0) == 0) continue;
            break;
        }
        uint32_t size;
        uint32_t firstTime;
        uint32_t lastTime;
        const char* p = ReadSummaryNumber(line, &size);
        p = ReadSummaryNumber(p, &firstTime);
        p = ReadSummaryNumber(p, &lastTime);
        char path[kLineSize];
        CopyText(path, p);
        TrimEolChars(path);
        CopyText(mLogSummaryItem.path, path);
        mLogSummaryItem.size = size;
        mLogSummaryItem.firstTime = static_cast<int32_t>(firstTime);
        mLogSummaryItem.lastTime = static_cast<int32_t>(lastTime);
        mLogSummaryItem.status = LOG_ITEM_FROM_SUMMARY;
        mLogSummaryItem.next = nullptr;
        LogsListAppend();
    }
    fclose(file);
}

static void WriteSummaryFileHeaders(FILE* file) {
    fprintf(file, "# Tallywhirl %s Log file Summary\n", kSummaryVersion);
    fputs("# Do not edit this file!\n", file);
    fputs("# You can find information about and support for Tallywhirl at this URL:\n", file);
    fprintf(file, "# %s/products/tallywhirl/\n", TALLYWHIRL_MAKER_SITE_URL);
    fputs("#\n", file);
    char when[kFieldSize];
    time_t now = time(nullptr);
    struct tm local;
    size_t len = 0;
    // The stamp is the locale's own "%c", two-digit years and all.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    if (localtime_r(&now, &local) != nullptr) len = strftime(when, sizeof when, "%c", &local);
#pragma GCC diagnostic pop
    if (len == 0) CopyText(when, "ERROR!");
    fprintf(file, "# Last updated on %s\n", when);
    fprintf(file, "!Version=%s\n", kSummaryVersion);
    fprintf(file, "%s\n", kSummaryYear0);
}

// A reader must never see half a file: the new contents go to a temporary
// file beside the old one, which is then renamed over it.
static void WriteSummaryFile() {
    if (mSummaryFilename[0] == '\0') return;
    char temp[kPathSize + 16];
    if (FormatTextN(temp, sizeof temp, "%s.XXXXXX", mSummaryFilename) != 0) return;
    int fd = mkstemp(temp);
    if (fd < 0) return;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        unlink(temp);
        return;
    }
    WriteSummaryFileHeaders(file);
    for (const LogSummaryItem* item = mpLogsRoot; item != nullptr; item = item->next) {
        fprintf(file, "%u,%d,%d,%s\n", item->size, item->firstTime, item->lastTime, item->path);
    }
    int failed = fflush(file) != 0 || ferror(file);
    if (fclose(file) != 0) failed = 1;
    if (failed || rename(temp, mSummaryFilename) != 0) unlink(temp);
}

static int DatedLine(int32_t t) {
    return t != 0 && t != -1;
}

static void GetLogFileDateRange() {
    DidudAze_ResetFormatState();
    FILE* file = fopen(mLogSummaryItem.path, "rb");
    if (file == nullptr) {
        OutText("ERROR: couldn't open log file ");
        OutHtml(mLogSummaryItem.path);
        OutText(".<p>\n");
        return;
    }
    if (DidudAze_IsCompressedLog(file)) {
        // A compressed stream cannot seek back from its end: one pass.
        fclose(file);
        DidudAze_CompressedLogDates(mLogSummaryItem.path, &mLogSummaryItem.firstTime,
                                    &mLogSummaryItem.lastTime);
        return;
    }
    const char* line = DidudAze_LineBuf();
    while (ReadLine(file) > 0) {
        if (line[0] == '#' || line[0] == '!') continue;
        int32_t t = GuessDateTimeFromLine();
        if (DatedLine(t)) {
            mLogSummaryItem.firstTime = t;
            break;
        }
    }
    if (mLogSummaryItem.firstTime != 0) {
        // The windows end at the file's real end, which the 32-bit size of
        // the list may not reach.
        struct stat st;
        off_t windowEnd = mCurFileSize;
        if (fstat(fileno(file), &st) == 0 && st.st_size > windowEnd) windowEnd = st.st_size;
        while (windowEnd > 0) {
            off_t windowStart = windowEnd < kDateWindow ? 0 : windowEnd - kDateWindow;
            clearerr(file);
            // Only a partial line is dropped: when the byte before the
            // window ends a line, the line at its start is whole, and the
            // next window back would never reach it.
            int before = EOF;
            if (windowStart > 0) {
                if (fseeko(file, windowStart - 1, SEEK_SET) != 0) break;
                before = getc(file);
            } else if (fseeko(file, 0, SEEK_SET) != 0) {
                break;
            }
            if (before != '\r' && before != '\n') ReadRestOfLine(file);
            if (feof(file)) {
                windowEnd = windowStart;
                continue;
            }
            for (;;) {
                off_t pos = ftello(file);
                if (pos < 0 || pos > windowEnd - 1) break;
                if (ReadLine(file) == 0) break;
                if (line[0] == '#' || (line[0] == '!' && line[1] == '!')) continue;
                int32_t t = GuessDateTimeFromLine();
                if (DatedLine(t)) mLogSummaryItem.lastTime = t;
            }
            if (mLogSummaryItem.lastTime != 0) break;
            windowEnd = windowStart;
        }
    }
    if (mLogSummaryItem.firstTime != 0 && mLogSummaryItem.lastTime == 0) {
        mLogSummaryItem.lastTime = mLogSummaryItem.firstTime;
    }
    fclose(file);
}

}  // namespace tw
