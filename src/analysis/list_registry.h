// The list registry: a record of every top-level counting list, in
// creation order, for the memory cap and the report's header.
#pragma once

#include "analysis/count_item.h"

namespace tw {

// The first record of the list registry, in creation order (next links
// the rest); null when it is empty.
CountListInfo* FirstListInfo();
// Empties the registry without releasing its records (the driver does this
// at the start of an analysis; lists created before keep working but are
// never reclaimed from or named). ListReset releases them.
void ClearListRegistry();

// Sets *list to empty, creates its registry record (name cut at 243
// characters), appends it to the registry and stores it in *info. Ends the
// process through OutOfMemory when the record cannot be allocated.
void InitGlobalList(CountList* list, CountListInfo** info, const char* name);

// Sets *list to empty and creates a registry record for it that is not in
// the registry (local set): its items are allocated without accounting, no
// reclaim touches it and the header never names it. Release the record with
// free() once the list is merged or destroyed.
void InitLocalList(CountList* list, CountListInfo** info, const char* name);

// Releases every registry record; the items are not touched.
void DestroyListRegistry();

// Module reset: releases every registry record, those that ClearListRegistry
// took out of the registry included, and empties the registry. The items
// are not touched, and a list whose record is gone must not be added to.
void ListReset();

}  // namespace tw
