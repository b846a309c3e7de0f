// The memory cap of the counting lists: its settings and byte counters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

// The allocation that reclaims (SmartAlloc, SmartFree, SmartStrdup) walks
// the lists, so it is declared in analysis/reclaim.h; it keeps the counters
// below through the accounting calls at the end.

// Copies the four settings from the request: the layer on or off, the keep
// count, the reclaim size (kilobytes) and the cap (kilobytes times 1024 when
// the setting is at least 500, else no cap).
void SmartMemoryInit(const ReportRequest* request);

// End of the reading: when nothing was ever released, the maximum takes the
// current count, so that the debugging table shows the peak.
void SmartMemoryReadingDone();

// The settings in force (for the debugging rows and tests).
int32_t SmartMemoryEnabled();
int32_t SmartMemoryKeepEntries();
int32_t SmartMemoryReclaimSize();
int64_t SmartMemoryMaxBytesToAllocate();  // 0: no cap

// Byte counters; never reset during a run. 64-bit so that a long run cannot
// wrap them.
int64_t SmartMemoryTotalBytesAllocated();
int64_t SmartMemoryCurrentBytes();
int64_t SmartMemoryMaximumBytes();
int64_t SmartMemoryTotalBytesFreed();

// 1 when the layer may allocate without a reclaim first: no cap, or the
// current count below it.
int SmartMemoryRoomLeft();
// Charges an allocated item: adds charge to the total and the current count.
void SmartMemoryCharge(int32_t charge);
// As many calls of SmartMemoryCharge(charge) as items.
void SmartMemoryChargeMany(int32_t charge, int64_t items);
// Takes bytes released by a reclaim off the current count.
void SmartMemoryRelease(int64_t bytes);
// Adds the bytes one reclaim released to the total freed.
void SmartMemoryCountFreed(int64_t bytes);
// Raises the maximum to the current count when it is above it (before a
// reclaim, so that the peak is kept).
void SmartMemoryNotePeak();

// Module reset for tests: settings to their defaults, counters to zero.
void SmartMemoryReset();

}  // namespace tw
