// The insides of a counting list's index, for the files that make it up
// (the index, its slot table and the table's shared operations) and for
// no other: the record that the list's first item points to and the
// layout of a slot.
#pragma once

#include <cstdint>

#include "analysis/count_item.h"

namespace tw {

// Lists below this size are found through the tree alone, so that the many
// small sub-lists carry no table.
constexpr uint32_t kHashFromItems = 16;

// A slot is one word, 0 when free: the item's address and, in the 16 bits
// above the 48 that user addresses take on 64-bit platforms, a tag from the
// text's hash that rules out nearly every other item without reading it.
// Once an address of a list needs those bits (or on a platform whose words
// have none to spare), the table holds bare addresses and the item's hash
// settles each probe.
struct IndexSlot {
    uintptr_t bits;
};
constexpr bool kTagsFit = sizeof(uintptr_t) >= 8;
constexpr int kTagShift = kTagsFit ? 48 : 0;
constexpr uintptr_t kAddressBits = kTagsFit ? (uintptr_t{1} << kTagShift) - 1 : ~uintptr_t{0};

struct CountListIndex {
    CountItem* root;   // the treap
    IndexSlot* slots;  // open addressing, linear probing; null while small
    uint32_t mask;     // slot count - 1
    uint32_t items;    // items of the list
    int32_t noCase;
    int32_t keepOrder;  // the chain stays in text order: the memory cap is on
    int32_t textOrder;  // the chain is in text order and the tree holds it
    int32_t bare;       // the slots hold bare addresses, without tags
    // The first sortedRows items of an unordered chain are in the report's
    // order (UINT64_MAX: all of them); 0 once an item is added.
    uint64_t sortedRows;
    // The sum of the counts, noted with sortedRows by a sort that saw every
    // item, and good while sortedRows is not 0; -1 when none was noted.
    int64_t sortedTotal;
};

// The tag is taken from bits of the hash that the slot's place does not
// use, mixed so that large tables, whose places take more bits, keep it.
inline uintptr_t SlotTag(uint32_t hash) {
    return static_cast<uintptr_t>((hash * 0x9e3779b1u) >> 16);
}

// A slot holds its item's address as a number, so that the tag can share
// the word: the cast back is the layout's point, not an accident.
inline CountItem* SlotItem(const CountListIndex* index, IndexSlot slot) {
    const uintptr_t address = index->bare ? slot.bits : slot.bits & kAddressBits;
    return reinterpret_cast<CountItem*>(address);  // NOLINT(performance-no-int-to-ptr)
}

// Calls visit(slot, item) for each used slot of slots[begin, end) of the
// index's kind, with the items of the slots ahead asked for in the
// meantime: a walk of the slots that does not wait on each item in turn.
template <typename Visit>
void VisitSlots(const CountListIndex* index, const IndexSlot* slots, uint32_t begin, uint32_t end,
                const Visit& visit) {
    // Far enough ahead to cover a miss, near enough to stay in the cache.
    constexpr uint32_t kAhead = 16;
    for (uint32_t i = begin; i < end; i++) {
        if (i + kAhead < end && slots[i + kAhead].bits != 0)
            __builtin_prefetch(SlotItem(index, slots[i + kAhead]));
        if (slots[i].bits != 0) visit(slots[i], SlotItem(index, slots[i]));
    }
}

}  // namespace tw
