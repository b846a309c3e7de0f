// The hash table of a large counting list, one thread at a time: its slots
// taken and released, an item filed and erased, the table built from the
// tree and grown. The slots' layout is in analysis/list_index_internal.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/list_index_internal.h"

namespace tw {

// Bytes of count slots.
size_t SlotBytes(uint32_t count);
// count free slots, or null when they cannot be had.
IndexSlot* AllocateSlots(uint32_t count);
// Releases the index's slots (none is fine) and leaves it without a table.
void ReleaseSlots(CountListIndex* index);

// Files item under hash, which the item keeps for the moves and the
// erasure. The table must have a free slot; an address that leaves no room
// for a tag turns every slot bare.
void TablePut(CountListIndex* index, uint32_t hash, CountItem* item);

// (Re)builds the table from the tree with at least twice as many slots as
// items. When the slots cannot be had, the list goes on with the tree alone.
void TableBuild(CountListIndex* index);

// Grows the table to more than twice index->items slots. Ends the process
// through OutOfMemory when it cannot and no tree is left to find a text.
void TableGrow(CountListIndex* index);

// Takes item out of the table, looked for under the hash it went in with
// and then, when its text was rewritten since, in every slot; the probe
// sequences that ran through its slot stay whole.
void TableErase(CountListIndex* index, const CountItem* item);

}  // namespace tw
