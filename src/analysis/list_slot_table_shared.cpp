// The slot table's bulk operations: walks for the sorts, and fills that
// several threads make side by side, each slot taken with a
// compare-and-swap.
#include "analysis/list_slot_table_shared.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/list_index_internal.h"
#include "analysis/list_slot_table.h"
#include "common/alloc.h"
#include "common/big_block.h"
#include "common/run_parts.h"

namespace tw {

// Reads a slot table in bulk and fills one from several threads at once. Full walks and walks over
// a range of slots hand out items, counts or hash parts and leave the table as it is. A shared
// fill first makes enough room on one thread's order, then lets the threads claim slots through a
// compare-and-swap, and only afterwards are the chain and the item count brought up to date, by
// one thread. Between those steps the table holds items that the index does not count yet.
static void PutShared(IndexSlot* slots, uint32_t mask, uint32_t hash, uintptr_t bits);

void IndexGatherCounts(const CountListIndex* index,
                       std::vector<std::pair<int32_t, CountItem*>>* keys) {
    IndexGatherCountsOf(index, 0, index->mask + 1, keys);
}

// Appends to keys in slot order, with end left out, so that threads given adjoining ranges meet
// each item once.
void IndexGatherCountsOf(const CountListIndex* index, uint32_t begin, uint32_t end,
                         std::vector<std::pair<int32_t, CountItem*>>* keys) {
    VisitSlots(index, index->slots, begin, end,
               [keys](IndexSlot, CountItem* item) { keys->emplace_back(item->count, item); });
}

int64_t IndexSumCounts(const CountListIndex* index) {
    int64_t total = 0;
    VisitSlots(index, index->slots, 0, index->mask + 1,
               [&total](IndexSlot, CountItem* item) { total += item->count; });
    return total;
}

// Zero for a null index or one without a table, so a caller that shares out the slots gets empty
// ranges.
uint32_t IndexSlotCount(const CountListIndex* index) {
    return index != nullptr && index->slots != nullptr ? index->mask + 1 : 0;
}

void IndexGatherItems(const CountListIndex* index, uint32_t begin, uint32_t end,
                      std::vector<CountItem*>* items) {
    VisitSlots(index, index->slots, begin, end,
               [items](IndexSlot, CountItem* item) { items->push_back(item); });
}

// Takes the top bits of the 16-bit tag: with bits 4, a tag of 0xABCD gives part 0xA.
// IndexVisitParts must cut the tag the same way, or one text would fall in two parts.
uint32_t IndexHashPart(uint32_t hash, int bits) {
    return static_cast<uint32_t>(SlotTag(hash) >> (16 - bits));
}

// The slots and their count are read once at the start, so visit must not grow or release the
// table.
void IndexVisitParts(const CountListIndex* index, int bits,
                     void (*visit)(void* arg, CountItem* item, uint32_t part), void* arg) {
    const IndexSlot* slots = index->slots;
    const uint32_t count = IndexSlotCount(index);
    for (uint32_t i = 0; i < count; i++) {
        if (slots[i].bits == 0) continue;
        CountItem* item = SlotItem(index, slots[i]);
        // A bare slot holds no tag: the item's hash gives it.
        uint32_t tag = index->bare ? static_cast<uint32_t>(SlotTag(item->hash))
                                   : static_cast<uint32_t>(slots[i].bits >> kTagShift);
        visit(arg, item, tag >> (16 - bits));
    }
}

void IndexReserve(CountItem* head, uint32_t items, int parts) {
    CountListIndex* index = head->index;
    if (index == nullptr || index->slots == nullptr) return;
    // With 1024 slots, 512 items still fit; 513 go on and get 2048 slots, which keeps the table at
    // most half full.
    if (static_cast<uint64_t>(items) * 2 <= index->mask + 1) return;
    if (parts < 2 || index->bare) {
        // TableGrow sizes the table by index->items, so the target is lent to it for the call and
        // the true count put back.
        uint32_t held = index->items;
        index->items = items;
        TableGrow(index);
        index->items = held;
        return;
    }
    uint32_t oldCount = index->mask + 1;
    uint32_t slotCount = oldCount;
    while (slotCount < items * 2 + 2) slotCount *= 2;
    IndexSlot* grown = AllocateSlots(slotCount);
    if (grown == nullptr) OutOfMemory();
    IndexSlot* old = index->slots;
    const uint32_t mask = slotCount - 1;
    // Each part moves a run of the old slots, as IndexPutShared puts items.
    RunParts(parts, [index, old, oldCount, grown, mask, parts](int p) {
        VisitSlots(index, old, PartStart(oldCount, p, parts), PartStart(oldCount, p + 1, parts),
                   [grown, mask](IndexSlot slot, CountItem* item) {
                       // The slot's bits move unchanged: address and tag do not depend on the
                       // table's size, only the place does.
                       PutShared(grown, mask, item->hash, slot.bits);
                   });
    });
    index->slots = grown;
    index->mask = mask;
    BigBlockRelease(old, SlotBytes(oldCount));
}

// Needs enough free slots beforehand (IndexReserve), as the table cannot grow while others fill
// it. It also chains the items it puts, but leaves index->items to IndexSplice.
size_t IndexPutShared(CountItem* head, CountItem* const* items, size_t count) {
    CountListIndex* index = head->index;
    if (index->bare) return 0;
    const uint32_t mask = index->mask;
    IndexSlot* slots = index->slots;
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < count; k++) {
        if (k + kAhead < count) __builtin_prefetch(items[k + kAhead]);
        CountItem* item = items[k];
        uintptr_t address = reinterpret_cast<uintptr_t>(item);
        // Items before k are in the table, and the last one's next link already points at item k;
        // IndexSplice overwrites that link.
        if ((address & ~kAddressBits) != 0) return k;
        item->next = k + 1 < count ? items[k + 1] : nullptr;
        PutShared(slots, mask, item->hash, address | SlotTag(item->hash) << kTagShift);
    }
    return count;
}

// Goes in right behind head, so the list's first item stays the same. Nothing here is locked: call
// it for one run at a time, once the fill is over.
void IndexSplice(CountItem* head, CountItem* first, CountItem* last, size_t count) {
    last->next = head->next;
    head->next = first;
    head->index->items += static_cast<uint32_t>(count);
    head->index->sortedRows = 0;
}

// The new table is filled from placed alone and the old slots are dropped unread, so placed must
// hold every item of the list, and items must be their number.
void IndexPlaceShared(CountItem* head, const std::vector<const HashedItems*>& placed,
                      uint32_t items, int parts) {
    CountListIndex* index = head->index;
    uint32_t slotCount = index->mask + 1;
    while (slotCount < items * 2 + 2) slotCount *= 2;
    // Taken uncleared, unlike AllocateSlots, so that the threads can share the clearing below.
    auto* grown = static_cast<IndexSlot*>(BigBlockTake(SlotBytes(slotCount)));
    if (grown == nullptr) OutOfMemory();
    const uint32_t mask = slotCount - 1;
    // Each part clears a share of the slots and looks for an address that
    // leaves no room for a tag, which makes every slot bare.
    std::vector<char> untagged(placed.size(), 0);
    RunParts(parts, [&placed, &untagged, grown, slotCount, parts](int p) {
        uint32_t from = PartStart(slotCount, p, parts);
        uint32_t to = PartStart(slotCount, p + 1, parts);
        memset(grown + from, 0, static_cast<size_t>(to - from) * sizeof(IndexSlot));
        // With 4 parts and 10 lists, part 1 checks lists 1, 5 and 9; each flag is thus written by
        // one thread only.
        for (size_t k = static_cast<size_t>(p); k < placed.size();
             k += static_cast<size_t>(parts)) {
            for (const HashedItem& entry : *placed[k]) {
                if ((reinterpret_cast<uintptr_t>(entry.item) & ~kAddressBits) != 0) untagged[k] = 1;
            }
        }
    });
    int bare = index->bare;
    for (char one : untagged) bare |= one;
    // Starts after the clearing as a whole, since a slot counts as free only when it is zero, and
    // any thread may claim any slot.
    RunParts(static_cast<int>(placed.size()), [&placed, grown, mask, bare](int p) {
        for (const HashedItem& entry : *placed[static_cast<size_t>(p)]) {
            uintptr_t address = reinterpret_cast<uintptr_t>(entry.item);
            PutShared(grown, mask, entry.hash,
                      bare ? address : address | SlotTag(entry.hash) << kTagShift);
        }
    });
    ReleaseSlots(index);
    index->slots = grown;
    index->mask = mask;
    index->bare = bare;
    index->items = items;
    index->sortedRows = 0;
}

// Takes the first free slot from hash's place on, with a compare-and-swap,
// so that several threads may fill one table side by side.
static void PutShared(IndexSlot* slots, uint32_t mask, uint32_t hash, uintptr_t bits) {
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        // Set anew on each turn, because a failed exchange overwrites it with the bits it found.
        // Without a free slot the loop would not end.
        uintptr_t expected = 0;
        if (__atomic_compare_exchange_n(&slots[i].bits, &expected, bits, false, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED))
            return;
    }
}

}  // namespace tw
