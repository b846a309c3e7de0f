// The registry of the counting lists, in creation order.
#include "analysis/list_registry.h"

#include <cstdlib>

#include "analysis/list_for_tests.h"
#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// The registry, first and last record: process-wide, as the memory cap it
// serves is (a reclaim chooses among every top-level list of the run,
// whoever owns it); ListReset empties it.
static CountListInfo* mpListInfoFirst = nullptr;
static CountListInfo* mpListInfoLast = nullptr;
// Records that ClearListRegistry took out of the registry: their lists may
// still be in use (an engine defined before the analysis keeps its record),
// so they live on until ListReset, chained through their next links.
static CountListInfo* mpRetiredInfo = nullptr;

static void ReleaseRecords(CountListInfo* record);

CountListInfo* FirstListInfo() {
    return mpListInfoFirst;
}
CountListInfo* LastListInfo() {
    return mpListInfoLast;
}

void ClearListRegistry() {
    if (mpListInfoFirst != nullptr) {
        mpListInfoLast->next = mpRetiredInfo;
        mpRetiredInfo = mpListInfoFirst;
    }
    mpListInfoFirst = nullptr;
    mpListInfoLast = nullptr;
}

void ListReset() {
    DestroyListRegistry();
    ReleaseRecords(mpRetiredInfo);
    mpRetiredInfo = nullptr;
}

void InitGlobalList(CountList* list, CountListInfo** info, const char* name) {
    *list = nullptr;
    auto* record = static_cast<CountListInfo*>(CheckedCalloc(1, sizeof(CountListInfo)));
    record->head = list;
    CopyText(record->name, name);
    if (mpListInfoFirst == nullptr) {
        mpListInfoFirst = record;
    } else {
        mpListInfoLast->next = record;
    }
    mpListInfoLast = record;
    *info = record;
}

void InitLocalList(CountList* list, CountListInfo** info, const char* name) {
    *list = nullptr;
    auto* record = static_cast<CountListInfo*>(CheckedCalloc(1, sizeof(CountListInfo)));
    record->head = list;
    CopyText(record->name, name);
    record->local = 1;
    *info = record;
}

void DestroyListRegistry() {
    ReleaseRecords(mpListInfoFirst);
    mpListInfoFirst = nullptr;
    mpListInfoLast = nullptr;
}

static void ReleaseRecords(CountListInfo* record) {
    while (record != nullptr) {
        CountListInfo* next = record->next;
        free(record);
        record = next;
    }
}

}  // namespace tw
