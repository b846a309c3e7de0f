// The memory cap's allocation: when the cap is reached, items of the
// largest registry lists are released, least-counted first.
#include "analysis/reclaim.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "analysis/list_registry.h"
#include "analysis/smart_memory.h"
#include "common/bump_pool.h"

namespace tw {

static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int32_t keep,
                           int64_t goal, int64_t* released);
static int32_t ListDropItem(CountListInfo* info, CountItem* prev, CountItem* item);

void* SmartAlloc(int32_t charge, size_t realSize, CountListInfo* info, CountItem* parent) {
    // A local list is one thread's share: its accounting happens when it is
    // merged, in the order of a one-thread run. Its items come from the
    // thread's pool (many threads make them at once, and they live until
    // the run ends, merged or not), and so do all items when no cap is
    // set, for then no item is released before the run ends either.
    if ((info != nullptr && info->local) || !SmartMemoryEnabled()) return BumpPoolTake(realSize);
    void* block = nullptr;
    if (SmartMemoryMaxBytesToAllocate() == 0) {
        block = BumpPoolTake(realSize);
    } else if (SmartMemoryRoomLeft()) {
        block = malloc(realSize);
    }
    if (block == nullptr) {
        // The cap is soft: release a batch, then allocate whatever the cap.
        SmartMemoryNotePeak();
        SmartFree(parent);
        block = malloc(realSize);
        if (block == nullptr) return nullptr;
    }
    if (parent == nullptr && info != nullptr) info->entries++;
    SmartMemoryCharge(charge);
    return block;
}

void SmartAdopt(int32_t charge, CountListInfo* info, CountItem* parent) {
    if (!SmartMemoryEnabled() || (info != nullptr && info->local)) return;
    if (parent == nullptr && info != nullptr) info->entries++;
    SmartMemoryCharge(charge);
}

void SmartAdoptList(int32_t charge, int64_t items, int32_t topLevel, CountListInfo* info) {
    if (!SmartMemoryEnabled() || (info != nullptr && info->local)) return;
    if (info != nullptr) info->entries += topLevel;
    SmartMemoryChargeMany(charge, items);
}

void SmartFree(CountItem* protectedItem) {
    int64_t goal = static_cast<int64_t>(SmartMemoryReclaimSize()) * 1024;
    const int32_t keep = SmartMemoryKeepEntries();
    if (goal <= 0) return;
    int64_t released = 0;
    while (released < goal) {
        CountListInfo* largest = nullptr;
        for (CountListInfo* info = FirstListInfo(); info != nullptr; info = info->next) {
            if (largest == nullptr || info->entries > largest->entries) largest = info;
        }
        if (largest == nullptr || largest->entries <= keep) break;
        if (!ReclaimFromList(largest, protectedItem, keep, goal, &released)) break;
    }
    SmartMemoryCountFreed(released);
}

char* SmartStrdup(const char* text) {
    if (text == nullptr) return nullptr;
    char* copy = strdup(text);
    if (copy != nullptr || !SmartMemoryEnabled()) return copy;
    SmartMemoryNotePeak();
    SmartFree(nullptr);
    return strdup(text);
}

// Unlinks item, which follows prev in the chain of info's list (prev null
// for the first item), and releases it with its whole sub-list. Returns
// the number of items released.
static int32_t ListDropItem(CountListInfo* info, CountItem* prev, CountItem* item) {
    CountItem** head = info->head;
    CountListIndex* index = (*head)->index;
    (*head)->index = nullptr;
    if (index != nullptr) IndexErase(index, item);
    if (prev == nullptr) {
        *head = item->next;
    } else {
        prev->next = item->next;
    }
    if (*head != nullptr) {
        (*head)->index = index;
    } else {
        ReleaseIndex(index);
    }
    int32_t released = ReleaseItems(item->subList);
    if (!BumpPoolHolds(item)) free(item);
    info->deepItems -= released + 1;
    return released + 1;
}

// Passes over one list with a rising count threshold: items counted at most
// threshold times go, in chain order, until the list is down to the keep
// count or the goal is reached. Returns 0 when the list is above the keep
// count but holds nothing that may be dropped (only the protected item, or
// entries that no longer have items), so that the caller stops instead of
// choosing it for ever.
static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int32_t keep,
                           int64_t goal, int64_t* released) {
    int64_t threshold = 1;
    while (list->entries > keep) {
        if (*released >= goal) return 1;
        int64_t lowestKept = INT64_MAX;
        CountItem* prev = nullptr;
        CountItem* item = *list->head;
        while (item != nullptr && list->entries > keep && *released < goal) {
            CountItem* next = item->next;
            if (item->count <= threshold && item != protectedItem) {
                int64_t bytes =
                    static_cast<int64_t>(ListDropItem(list, prev, item)) * kCountItemCharge;
                *released += bytes;
                SmartMemoryRelease(bytes);
                list->entries--;
                list->dropped++;
            } else {
                if (item != protectedItem && item->count < lowestKept) lowestKept = item->count;
                prev = item;
            }
            item = next;
        }
        if (item == nullptr && list->entries > keep) {
            // A complete walk: every item left is counted above threshold,
            // so the passes in between would drop nothing. Go straight to
            // the lowest count left.
            if (lowestKept == INT64_MAX) return 0;
            threshold = lowestKept;
        } else {
            threshold++;
        }
    }
    return 1;
}

}  // namespace tw
