// The records of a counting list: its items and the registry record that
// names it. Apart so that the list's index and the memory cap can work on
// items without the list operations that use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

struct CountListInfo;
struct CountListIndex;

// One distinct text of a list. Under a memory cap, and while a list is
// small, the chain (`next`) is in ascending text order under the list's
// comparison until SortList reorders it by count; otherwise it is in no
// particular order until then.
// The remaining fields are the list's own index: code outside the list's
// modules reads text, count, next and subList only, and relinks nothing.
struct CountItem {
    // The count leads so that a hit, which reads the text's head and raises
    // the count, touches one cache line where it can.
    int32_t count;       // times the text was added; 1 when created
    uint32_t hash;       // the text's hash, once the list has a table
    CountItem* next;     // next item of the chain, null at the end
    CountItem* subList;  // first item of the item's sub-list, or null
    // Index: a search tree over the chain's items keyed on the text, and a
    // hash table once the list is large; held by the first item only.
    CountItem* left;
    CountItem* right;
    CountListIndex* index;
    // At most 243 characters, never empty. The item is allocated to the
    // size of its own text (CountItemSize), so the array is only as long
    // as that: never read or write past the text's terminator and the zero
    // padding up to the next multiple of 8, never copy a whole item, and
    // write a longer text into a copy, not here.
    char text[kFieldSize];
};

// Bytes allocated for an item holding a text of len characters: the
// header, then the text and its terminator padded to a multiple of 8, so
// that a comparison may read any word that starts within the text.
constexpr size_t CountItemSize(size_t len) {
    return offsetof(CountItem, text) + ((len + 1 + 7) & ~static_cast<size_t>(7));
}

// A list is the address of its first item (null when empty), held in a
// variable of its owner.
using CountList = CountItem*;

// Registry record of one top-level list.
struct CountListInfo {
    CountItem** head;       // the owner's first-item variable
    char name[kFieldSize];  // display name, cut at 243 characters
    int32_t entries;        // items created with smart memory on, less those dropped
    int32_t dropped;        // top-level items dropped by reclaims
    CountListInfo* next;    // next record in creation order
    // A list of one thread's share of the hits: kept out of the registry
    // and out of the memory accounting until it is merged (ListMerge).
    int32_t local;
    // Items of the list and of its sub-lists, so that a list that moves into
    // an empty one is charged without a walk over it.
    int64_t deepItems;
};

// Every item, top-level or sub-list, is charged this many bytes by the
// memory accounting, whatever its real size (CountItemSize): the figure
// the report's debug rows show and the cap is set in.
constexpr int32_t kCountItemCharge = 256;

}  // namespace tw
