// Freeing what a run's log list holds.
#include "logsource/log_list_state.h"

#include <unistd.h>

#include <cstdlib>

namespace tw {

void FreeLogList(LogList* list) {
    LogSummaryItem* item = list->root;
    while (item != nullptr) {
        LogSummaryItem* next = item->next;
        ReleaseHeldLog(list, item);
        free(item);
        item = next;
    }
    list->root = nullptr;
    list->current = nullptr;
    free(list->matches);
    list->matches = nullptr;
    list->matchCount = 0;
}

void FreeSkippedLogs(LogList* list) {
    SkippedLog* s = list->skipped;
    while (s != nullptr) {
        SkippedLog* next = s->next;
        free(s);
        s = next;
    }
    list->skipped = nullptr;
}

void ReleaseHeldLog(LogList* list, LogSummaryItem* item) {
    if (item->fd < 0) return;
    close(item->fd);
    item->fd = -1;
    list->heldLogs--;
}

}  // namespace tw
