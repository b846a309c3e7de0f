// The memory cap of the counting lists: allocates their items and, when the
// cap is reached or memory runs out, drops the least-counted items of the
// largest list so that the analysis can go on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

struct CountItem;
struct CountListInfo;

// Copies the four settings from the request: the layer on or off, the keep
// count, the reclaim size (kilobytes) and the cap (kilobytes times 1024 when
// the setting is at least 500, else no cap).
void smart_memory_init(const ReportRequest* request);

// Returns a block of realSize bytes, charged as charge bytes, or null.
// With the layer on, a cap that is reached (or a failed allocation) first
// runs one reclaim protecting parent, then tries once more regardless of the
// cap. A block for a top-level item (parent null) adds 1 to info->entries.
void* smart_alloc(int32_t charge, size_t realSize, CountListInfo* info, CountItem* parent);

// Accounts for an item that was allocated elsewhere (a local list's) and
// now joins info's list, as smart_alloc would have for a new one: with the
// layer on, adds charge to the counters and, for a top-level item (parent
// null), 1 to info->entries. Nothing for a local list. Never reclaims.
void smart_adopt(int32_t charge, CountListInfo* info, CountItem* parent);

// One reclaim: releases up to the reclaim size from the largest registry
// lists, least-counted items first, never below the keep count and never
// the protected item. Called by smart_alloc and smart_strdup only.
void smart_free(CountItem* protectedItem);

// A newly allocated copy of text, or null when text is null or no memory can
// be had (after one reclaim). Not charged, not capped. Free with free().
char* smart_strdup(const char* text);

// End of the reading: when nothing was ever released, the maximum takes the
// current count, so that the debugging table shows the peak.
void smart_memory_reading_done();

// The settings in force (for the debugging rows and tests).
int32_t SmartMemoryEnabled();
int32_t SmartMemoryKeepEntries();
int32_t SmartMemoryReclaimSize();
int64_t SmartMemoryMaxBytesToAllocate();  // 0: no cap

// Byte counters; never reset during a run. 64-bit so that a long run cannot
// wrap them.
int64_t gSM_TotalBytesAllocated();
int64_t gSM_CurrentBytesAllocated();
int64_t gSM_MaximumBytesAllocated();
int64_t gSM_TotalBytesFreed();

// Module reset for tests: settings to their defaults, counters to zero.
void SmartMemoryReset();

}  // namespace tw
