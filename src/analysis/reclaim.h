// The memory cap's allocation of list items. A reclaim walks the registry's
// lists; the settings and counters are analysis/smart_memory's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

// The allocation of the memory cap: with it on, a reclaim releases the
// least-counted items of the largest registry lists.

// Returns a block of realSize bytes, charged as charge bytes, or null.
// With the layer on, a cap that is reached (or a failed allocation) first
// runs one reclaim protecting parent, then tries once more regardless of the
// cap. A block for a top-level item (parent null) adds 1 to info->entries.
// A local list's block comes from the calling thread's pool
// (common/bump_pool), uncharged, and so does every block of a run without
// a cap, charged as usual; such a block is released with the pool, never
// alone.
void* SmartAlloc(int32_t charge, size_t realSize, CountListInfo* info, CountItem* parent);

// Accounts for an item that was allocated elsewhere (a local list's) and
// now joins info's list, as SmartAlloc would have for a new one: with the
// layer on, adds charge to the counters and, for a top-level item (parent
// null), 1 to info->entries. Nothing for a local list. Never reclaims.
void SmartAdopt(int32_t charge, CountListInfo* info, CountItem* parent);

// SmartAdopt for a whole list of items (top-level and sub-list items
// together) that moves into info's empty list, topLevel of them top-level.
void SmartAdoptList(int32_t charge, int64_t items, int32_t topLevel, CountListInfo* info);

// One reclaim: releases up to the reclaim size from the largest registry
// lists, least-counted items first, never below the keep count and never
// the protected item. Called by SmartAlloc and SmartStrdup only.
void SmartFree(CountItem* protectedItem);

// A newly allocated copy of text, or null when text is null or no memory can
// be had (after one reclaim). Not charged, not capped. Free with free().
char* SmartStrdup(const char* text);

}  // namespace tw
