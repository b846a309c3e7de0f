// Releasing the items of counting lists: now, or at the end of the process
// for the lists and merge copies that a run no longer needs.
#include "analysis/list_release.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "common/bump_pool.h"

namespace tw {

// The lists left for the end of the process: process-wide, as that end
// is, and kept until the analysis's reset. Reachable from here, they are
// no leak. A plain array, not a vector: a vector's destructor would
// release it at exit, before a leak check that runs after the destructors.
static CountItem** mLeftForExit = nullptr;
static size_t mLeftCount = 0;
static size_t mLeftRoom = 0;

void ListsLeftForExit(CountItem* const* firsts, int count) {
    for (int i = 0; i < count; i++) {
        if (firsts[i] == nullptr) continue;
        if (mLeftCount == mLeftRoom) {
            size_t room = mLeftRoom == 0 ? 8 : mLeftRoom * 2;
            // An array of pointers: the size asked for is a pointer's.
            auto* grown = static_cast<CountItem**>(realloc(mLeftForExit, room * sizeof(void*)));
            if (grown == nullptr) {
                ReleaseItems(firsts[i]);  // no room to keep it: release it now
                continue;
            }
            mLeftForExit = grown;
            mLeftRoom = room;
        }
        mLeftForExit[mLeftCount++] = firsts[i];
    }
}

// The copies that every merge buried, chained through their next links:
// process-wide for the same reason. The lock is for the threads of one
// merge, which hand over their graves at once.
static std::mutex mGraveLock;
static CountItem* mGrave = nullptr;

void Bury(Grave* grave, CountItem* item) {
    item->next = grave->first;
    grave->first = item;
    if (grave->last == nullptr) grave->last = item;
}

void KeepGrave(const Grave& grave) {
    if (grave.first == nullptr) return;
    std::lock_guard<std::mutex> hold(mGraveLock);
    grave.last->next = mGrave;
    mGrave = grave.first;
}

void ReleaseListsLeftForExit() {
    {
        std::lock_guard<std::mutex> hold(mGraveLock);
        ReleaseItems(mGrave);
        mGrave = nullptr;
    }
    for (size_t i = 0; i < mLeftCount; i++) ReleaseItems(mLeftForExit[i]);
    free(mLeftForExit);
    mLeftForExit = nullptr;
    mLeftCount = 0;
    mLeftRoom = 0;
}

int32_t ReleaseItems(CountItem* first) {
    int32_t released = 0;
    while (first != nullptr) {
        CountItem* next = first->next;
        ReleaseIndex(first->index);
        released += ReleaseItems(first->subList);
        if (!BumpPoolHolds(first)) free(first);
        released++;
        first = next;
    }
    return released;
}

void destroy(CountItem* first) {
    ReleaseItems(first);
}

}  // namespace tw
