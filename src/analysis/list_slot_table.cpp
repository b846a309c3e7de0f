// The hash table of a large counting list: open addressing with linear
// probing, kept at most half full so that probes stay short.
#include "analysis/list_slot_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/list_text_key.h"
#include "common/alloc.h"
#include "common/big_block.h"

namespace tw {

size_t SlotBytes(uint32_t count) {
    return static_cast<size_t>(count) * sizeof(IndexSlot);
}

// Not calloc: its fresh pages are first mapped to the shared zero page by
// the probes' reads and fault again on their first write, and with several
// threads each such fault makes every core of the process flush its
// mappings. Writing each slot first maps every page once.
IndexSlot* AllocateSlots(uint32_t count) {
    auto* slots = static_cast<IndexSlot*>(BigBlockTake(SlotBytes(count)));
    if (slots == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; i++) slots[i].bits = 0;
    return slots;
}

void ReleaseSlots(CountListIndex* index) {
    BigBlockRelease(index->slots, SlotBytes(index->mask + 1));
    index->slots = nullptr;
}

void TablePut(CountListIndex* index, uint32_t hash, CountItem* item) {
    item->hash = hash;
    uintptr_t address = reinterpret_cast<uintptr_t>(item);
    if (!index->bare && (address & ~kAddressBits) != 0) {
        // This address leaves no room for a tag: every slot goes bare.
        for (uint32_t j = 0; j <= index->mask; j++) index->slots[j].bits &= kAddressBits;
        index->bare = 1;
    }
    uintptr_t bits = index->bare ? address : address | SlotTag(hash) << kTagShift;
    uint32_t i = hash & index->mask;
    while (index->slots[i].bits != 0) i = (i + 1) & index->mask;
    index->slots[i].bits = bits;
}

void TableBuild(CountListIndex* index) {
    uint32_t slotCount = kHashFromItems * 4;
    while (slotCount < index->items * 2 + 2) slotCount *= 2;
    ReleaseSlots(index);
    index->slots = AllocateSlots(slotCount);
    if (index->slots == nullptr) return;
    index->mask = slotCount - 1;
    // In-order walk without recursion or a stack (Morris traversal): each
    // borrowed right link is restored before the walk leaves it.
    CountItem* node = index->root;
    while (node != nullptr) {
        if (node->left == nullptr) {
            TablePut(index, HashText(node->text, strlen(node->text), index->noCase), node);
            node = node->right;
            continue;
        }
        CountItem* before = node->left;
        while (before->right != nullptr && before->right != node) before = before->right;
        if (before->right == nullptr) {
            before->right = node;
            node = node->left;
        } else {
            before->right = nullptr;
            TablePut(index, HashText(node->text, strlen(node->text), index->noCase), node);
            node = node->right;
        }
    }
}

// Each slot moves by the hash its item holds. Without the tree a table
// that cannot grow cannot go on either: the list would fill it, so that is
// the end of the run's memory.
void TableGrow(CountListIndex* index) {
    uint32_t oldCount = index->mask + 1;
    IndexSlot* old = index->slots;
    uint32_t slotCount = oldCount;
    while (slotCount < index->items * 2 + 2) slotCount *= 2;
    IndexSlot* grown = AllocateSlots(slotCount);
    if (grown == nullptr) {
        if (index->root == nullptr) OutOfMemory();
        // The tree still finds every text.
        ReleaseSlots(index);
        return;
    }
    index->slots = grown;
    index->mask = slotCount - 1;
    VisitSlots(index, old, 0, oldCount,
               [index](IndexSlot, CountItem* item) { TablePut(index, item->hash, item); });
    BigBlockRelease(old, SlotBytes(oldCount));
}

void TableErase(CountListIndex* index, const CountItem* item) {
    uint32_t mask = index->mask;
    IndexSlot* slots = index->slots;
    // The hash the item went into the table with, whatever its text now.
    uint32_t i = item->hash & mask;
    while (SlotItem(index, slots[i]) != item) {
        if (slots[i].bits == 0) {
            for (i = 0; i <= mask && SlotItem(index, slots[i]) != item; i++) {
            }
            if (i > mask) return;
            break;
        }
        i = (i + 1) & mask;
    }
    // Backward-shift deletion: close the gap so that no probe sequence is
    // cut short by it.
    for (uint32_t j = (i + 1) & mask; slots[j].bits != 0; j = (j + 1) & mask) {
        uint32_t home = SlotItem(index, slots[j])->hash & mask;
        int stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        slots[i] = slots[j];
        i = j;
    }
    slots[i].bits = 0;
}

}  // namespace tw
