// Freeing what a run's log list holds.
#include "logsource/log_list_state.h"

#include <unistd.h>

#include <cstdlib>

#include "logsource/reading_note.h"

namespace tw {

// Releases what the log list owns: for each item its open descriptor, its reading note with the
// note's tail, then the item, and last the matches. The skipped files and read faults are freed by
// a separate call, so they can outlive the list.
void FreeLogList(LogList* list) {
    LogSummaryItem* item = list->root;
    while (item != nullptr) {
        LogSummaryItem* next = item->next;
        ReleaseHeldLog(list, item);
        if (item->note != nullptr) free(item->note->tail);
        delete item->note;
        free(item);
        item = next;
    }
    list->root = nullptr;
    list->current = nullptr;
    free(list->matches);
    list->matches = nullptr;
    list->matchCount = 0;
}

static void FreeSkippedList(SkippedLog** list) {
    SkippedLog* s = *list;
    while (s != nullptr) {
        SkippedLog* next = s->next;
        free(s);
        s = next;
    }
    *list = nullptr;
}

void FreeSkippedLogs(LogList* list) {
    FreeSkippedList(&list->skipped);
    FreeSkippedList(&list->readFaults);
}

void ReleaseHeldLog(LogList* list, LogSummaryItem* item) {
    // A negative fd means nothing is held, so a repeated call changes nothing and heldLogs drops
    // once per open log.
    if (item->fd < 0) return;
    close(item->fd);
    item->fd = -1;
    list->heldLogs--;
}

}  // namespace tw
