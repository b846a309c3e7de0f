// The memory cap of the counting lists: allocation, accounting and the
// reclaim that drops the least-counted items of the largest list.
#include "analysis/smart_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/list.h"

namespace tw {

constexpr int32_t kDefaultKeepEntries = 100;
constexpr int32_t kDefaultReclaimSize = 1000;
// Cap settings below this many kilobytes set no cap at all.
constexpr int32_t kMinimumCapKilobytes = 500;

static int32_t mSmartMemoryEnabled = 1;
static int32_t mKeepEntries = kDefaultKeepEntries;
static int32_t mReclaimSize = kDefaultReclaimSize;
static int64_t mMaxBytesToAllocate = 0;

// Wider than the 32 bits the counters once had: 256 bytes per item wraps a
// 32-bit count after about eight million items.
static int64_t mTotalBytesAllocated = 0;
static int64_t mCurrentBytesAllocated = 0;
static int64_t mMaximumBytesAllocated = 0;
static int64_t mTotalBytesFreed = 0;

static void NoteMaximum();
static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int64_t goal,
                           int64_t* released);

void smart_memory_init(const ReportRequest* request) {
    mSmartMemoryEnabled = request->smartMemoryEnabled;
    mKeepEntries = request->smartMemoryKeepEntries;
    mReclaimSize = request->smartMemoryReclaimSize;
    int32_t cap = request->smartMemoryMaxMemoryToAllocate;
    mMaxBytesToAllocate = cap >= kMinimumCapKilobytes ? static_cast<int64_t>(cap) * 1024 : 0;
}

void* smart_alloc(int32_t charge, size_t realSize, CountListInfo* info, CountItem* parent) {
    // A local list is one thread's share: its accounting happens when it is
    // merged, in the order of a one-thread run.
    if (!mSmartMemoryEnabled || (info != nullptr && info->local)) return malloc(realSize);
    void* block = nullptr;
    if (mMaxBytesToAllocate == 0 || mCurrentBytesAllocated < mMaxBytesToAllocate) {
        block = malloc(realSize);
    }
    if (block == nullptr) {
        // The cap is soft: release a batch, then allocate whatever the cap.
        NoteMaximum();
        smart_free(parent);
        block = malloc(realSize);
        if (block == nullptr) return nullptr;
    }
    if (parent == nullptr && info != nullptr) info->entries++;
    mTotalBytesAllocated += charge;
    mCurrentBytesAllocated += charge;
    return block;
}

void smart_adopt(int32_t charge, CountListInfo* info, CountItem* parent) {
    if (!mSmartMemoryEnabled || (info != nullptr && info->local)) return;
    if (parent == nullptr && info != nullptr) info->entries++;
    mTotalBytesAllocated += charge;
    mCurrentBytesAllocated += charge;
}

void smart_free(CountItem* protectedItem) {
    int64_t goal = static_cast<int64_t>(mReclaimSize) * 1024;
    if (goal <= 0) return;
    int64_t released = 0;
    while (released < goal) {
        CountListInfo* largest = nullptr;
        for (CountListInfo* info = gListInfoFirst(); info != nullptr; info = info->next) {
            if (largest == nullptr || info->entries > largest->entries) largest = info;
        }
        if (largest == nullptr || largest->entries <= mKeepEntries) break;
        if (!ReclaimFromList(largest, protectedItem, goal, &released)) break;
    }
    mTotalBytesFreed += released;
}

char* smart_strdup(const char* text) {
    if (text == nullptr) return nullptr;
    char* copy = strdup(text);
    if (copy != nullptr || !mSmartMemoryEnabled) return copy;
    NoteMaximum();
    smart_free(nullptr);
    return strdup(text);
}

void smart_memory_reading_done() {
    if (mTotalBytesFreed == 0) mMaximumBytesAllocated = mCurrentBytesAllocated;
}

int32_t SmartMemoryEnabled() {
    return mSmartMemoryEnabled;
}
int32_t SmartMemoryKeepEntries() {
    return mKeepEntries;
}
int32_t SmartMemoryReclaimSize() {
    return mReclaimSize;
}
int64_t SmartMemoryMaxBytesToAllocate() {
    return mMaxBytesToAllocate;
}

int64_t gSM_TotalBytesAllocated() {
    return mTotalBytesAllocated;
}
int64_t gSM_CurrentBytesAllocated() {
    return mCurrentBytesAllocated;
}
int64_t gSM_MaximumBytesAllocated() {
    return mMaximumBytesAllocated;
}
int64_t gSM_TotalBytesFreed() {
    return mTotalBytesFreed;
}

void SmartMemoryReset() {
    mSmartMemoryEnabled = 1;
    mKeepEntries = kDefaultKeepEntries;
    mReclaimSize = kDefaultReclaimSize;
    mMaxBytesToAllocate = 0;
    mTotalBytesAllocated = 0;
    mCurrentBytesAllocated = 0;
    mMaximumBytesAllocated = 0;
    mTotalBytesFreed = 0;
}

static void NoteMaximum() {
    if (mCurrentBytesAllocated > mMaximumBytesAllocated) {
        mMaximumBytesAllocated = mCurrentBytesAllocated;
    }
}

// Passes over one list with a rising count threshold: items counted at most
// threshold times go, in chain order, until the list is down to the keep
// count or the goal is reached. Returns 0 when the list is above the keep
// count but holds nothing that may be dropped (only the protected item, or
// entries that no longer have items), so that the caller stops instead of
// choosing it for ever.
static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int64_t goal,
                           int64_t* released) {
    int64_t threshold = 1;
    while (list->entries > mKeepEntries) {
        if (*released >= goal) return 1;
        int64_t lowestKept = INT64_MAX;
        CountItem* prev = nullptr;
        CountItem* item = *list->head;
        while (item != nullptr && list->entries > mKeepEntries && *released < goal) {
            CountItem* next = item->next;
            if (item->count <= threshold && item != protectedItem) {
                int64_t bytes =
                    static_cast<int64_t>(ListDropItem(list, prev, item)) * kCountItemCharge;
                *released += bytes;
                mCurrentBytesAllocated -= bytes;
                list->entries--;
                list->dropped++;
            } else {
                if (item != protectedItem && item->count < lowestKept) lowestKept = item->count;
                prev = item;
            }
            item = next;
        }
        if (item == nullptr && list->entries > mKeepEntries) {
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
