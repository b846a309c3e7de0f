// What the reading tells the log list: faults that cut a log short, and
// the last dates of compressed logs that only their reading could give.
#include "logsource/log_list_after_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "logsource/compressed_dates.h"
#include "logsource/line_dater.h"
#include "logsource/local_time.h"
#include "logsource/log_file.h"
#include "logsource/log_source.h"
#include "logsource/reading_note.h"
#include "logsource/summary_file.h"

namespace tw {

static int TakeWhatReadingFound(LogSource* source, LogSummaryItem* item);
static int TakeLastDateFromReading(LogSource* source, LogSummaryItem* item,
                                   const ReadingNote* note);
static void RecordReadFault(LogList* list, const char* path, int err);
static int WriteListedDates(const LogList* list);
static void FreeCopies(LogSummaryItem* copies);

int LogSourceFinishReading(LogSource* source, const char** path) {
    LogList* list = &source->list;
    LogSourceCloseLog(source);
    *path = list->summaryPath;
    int changed = list->summaryAfterReading;
    for (LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        if (TakeWhatReadingFound(source, item)) changed = 1;
    }
    list->summaryAfterReading = 0;
    if (!changed || !list->summaryWritable) return 0;
    list->summaryWriteErr = WriteListedDates(list);
    return list->summaryWriteErr;
}

const SkippedLog* LogSourceReadFaults(const LogSource* source) {
    return source->list.readFaults;
}

// 1 when the item's entry in the summary changes.
static int TakeWhatReadingFound(LogSource* source, LogSummaryItem* item) {
    ReadingNote* note = item->note;
    if (note == nullptr) return 0;
    item->note = nullptr;
    const int fault = note->fault.load();
    int changed = 0;
    if (fault != 0) {
        // Read in part, it is not the log the summary would say was read.
        RecordReadFault(&source->list, item->path, fault);
        item->status |= LOG_ITEM_UNREAD;
        changed = 1;
    } else if ((item->status & LOG_ITEM_DATED_BY_READING) && note->tailTaken) {
        changed = TakeLastDateFromReading(source, item, note);
    }
    free(note->tail);
    delete note;
    return changed;
}

static int TakeLastDateFromReading(LogSource* source, LogSummaryItem* item,
                                   const ReadingNote* note) {
    const int32_t first = item->listedFirstTime;
    // The tail holds no header lines: the dater learns the log's dialect
    // from the log's first lines again, which costs one block's decoding.
    struct stat st;
    int err;
    int fd = OpenLogFd(item->path, &st, &err);
    if (fd >= 0 && static_cast<uint64_t>(st.st_ino) != item->ino) {
        close(fd);
        fd = -1;
    }
    LineDater* dater = NewLineDater(&source->settings);
    if (fd >= 0) StartDaterOnLog(dater, fd);
    int32_t last = LastDateOfTail(dater, note->tail, note->tailLen, note->tailFromStart, first);
    if (last == 0 && !note->tailFromStart && fd >= 0) {
        // No dated line at the end: the whole file gives it, once.
        LogSummaryItem dated = *item;
        if (GetCompressedLogDateRange(dater, fd, &dated)) last = dated.lastTime;
    }
    FreeLineDater(dater);
    if (fd >= 0) close(fd);
    if (last == 0) return 0;
    item->listedLastTime = last;
    item->lastTime =
        (item->status & LOG_ITEM_HANDED_OUT) ? CorrectGmtTime(&source->settings, last) : last;
    item->status &= ~LOG_ITEM_DATED_BY_READING;
    return 1;
}

static void RecordReadFault(LogList* list, const char* path, int err) {
    SkippedLog** link = &list->readFaults;
    while (*link != nullptr) link = &(*link)->next;
    auto* added = static_cast<SkippedLog*>(malloc(sizeof(SkippedLog)));
    if (added == nullptr) return;
    CopyText(added->path, path);
    added->err = err;
    added->next = nullptr;
    *link = added;
}

// The summary holds the dates as read, not as the handing out corrected
// them; a log still waiting for its last date is left out.
static int WriteListedDates(const LogList* list) {
    LogSummaryItem* copies = nullptr;
    LogSummaryItem** link = &copies;
    for (const LogSummaryItem* item = list->root; item != nullptr; item = item->next) {
        auto* copy = static_cast<LogSummaryItem*>(malloc(sizeof(LogSummaryItem)));
        // Half a list would drop logs from the summary: none is written.
        if (copy == nullptr) {
            FreeCopies(copies);
            return ENOMEM;
        }
        *copy = *item;
        if (item->status & LOG_ITEM_HANDED_OUT) {
            copy->firstTime = item->listedFirstTime;
            copy->lastTime = item->listedLastTime;
        }
        if (item->status & LOG_ITEM_DATED_BY_READING) copy->status |= LOG_ITEM_UNREAD;
        copy->next = nullptr;
        *link = copy;
        link = &copy->next;
    }
    int err = WriteSummaryFile(list->summaryPath, copies);
    FreeCopies(copies);
    return err;
}

static void FreeCopies(LogSummaryItem* copies) {
    while (copies != nullptr) {
        LogSummaryItem* next = copies->next;
        free(copies);
        copies = next;
    }
}

}  // namespace tw
