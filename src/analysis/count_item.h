// The records of a counting list: its items and the registry record that
// names it. Apart so that the list's index and the memory cap can work on
// items without the list operations that use them.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

struct CountListInfo;
struct CountListIndex;

// One distinct text of a list. The chain (`next`) is kept in ascending text
// order under the list's comparison until SortList reorders it by count.
// The remaining fields are the list's own index: code outside the list's
// modules reads text, count, next and subList only, and relinks nothing.
struct CountItem {
    // The count leads so that a hit, which reads the text's head and raises
    // the count, touches one cache line where it can.
    int32_t count;          // times the text was added; 1 when created
    char text[kFieldSize];  // at most 243 characters; never empty
    CountItem* next;        // next item of the chain, null at the end
    CountItem* subList;     // first item of the item's sub-list, or null
    // Index: a search tree over the chain's items keyed on the text, and a
    // hash table once the list is large; held by the first item only.
    CountItem* left;
    CountItem* right;
    CountListIndex* index;
};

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
};

// Every item, top-level or sub-list, is charged this many bytes by the
// memory accounting, whatever its real size.
constexpr int32_t kCountItemCharge = 256;

}  // namespace tw
