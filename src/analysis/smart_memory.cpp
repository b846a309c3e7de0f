// The memory cap of the counting lists: its settings and its accounting. The
// reclaim itself walks the lists, so it lives with them (analysis/reclaim).
#include "analysis/smart_memory.h"

#include <cstdint>

namespace tw {

constexpr int32_t kDefaultKeepEntries = 100;
constexpr int32_t kDefaultReclaimSize = 1000;
// Cap settings below this many kilobytes set no cap at all.
constexpr int32_t kMinimumCapKilobytes = 500;

// The settings and the byte counters are process-wide: one cap holds for
// all the lists of a run, whichever record owns each, and the reclaim it
// triggers may take from any of them. SmartMemoryReset is their part of
// the program's reset.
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

void SmartMemoryInit(const ReportRequest* request) {
    mSmartMemoryEnabled = request->smartMemoryEnabled;
    mKeepEntries = request->smartMemoryKeepEntries;
    mReclaimSize = request->smartMemoryReclaimSize;
    int32_t cap = request->smartMemoryMaxMemoryToAllocate;
    mMaxBytesToAllocate = cap >= kMinimumCapKilobytes ? static_cast<int64_t>(cap) * 1024 : 0;
}

void SmartMemoryReadingDone() {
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

int64_t SmartMemoryTotalBytesAllocated() {
    return mTotalBytesAllocated;
}
int64_t SmartMemoryCurrentBytes() {
    return mCurrentBytesAllocated;
}
int64_t SmartMemoryMaximumBytes() {
    return mMaximumBytesAllocated;
}
int64_t SmartMemoryTotalBytesFreed() {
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

int SmartMemoryRoomLeft() {
    return (mMaxBytesToAllocate == 0 || mCurrentBytesAllocated < mMaxBytesToAllocate) ? 1 : 0;
}

void SmartMemoryCharge(int32_t charge) {
    mTotalBytesAllocated += charge;
    mCurrentBytesAllocated += charge;
}

void SmartMemoryChargeMany(int32_t charge, int64_t items) {
    mTotalBytesAllocated += charge * items;
    mCurrentBytesAllocated += charge * items;
}

void SmartMemoryRelease(int64_t bytes) {
    mCurrentBytesAllocated -= bytes;
}

void SmartMemoryCountFreed(int64_t bytes) {
    mTotalBytesFreed += bytes;
}

void SmartMemoryNotePeak() {
    if (mCurrentBytesAllocated > mMaximumBytesAllocated) {
        mMaximumBytesAllocated = mCurrentBytesAllocated;
    }
}

}  // namespace tw
