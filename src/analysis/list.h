// Counting lists: the distinct texts seen for one report and how often each
// was seen, with a registry of every list for the memory cap and the header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

struct CountListInfo;
struct CountListIndex;

// One distinct text of a list. The chain (`next`) is kept in ascending text
// order under the list's comparison until SortList reorders it by count.
// The remaining fields are the list's own index: code outside list.cpp reads
// text, count, next and subList only, and relinks nothing.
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

// The registry gListInfo: records in creation order.
CountListInfo* gListInfoFirst();
CountListInfo* gListInfoLast();
// Empties the registry without releasing its records (the driver does this
// at the start of an analysis; lists created before keep working but are
// never reclaimed from or named). ListReset releases them.
void gListInfoClear();

// Sets *list to empty, creates its registry record (name cut at 243
// characters), appends it to the registry and stores it in *info. Ends the
// process through OutOfMemory when the record cannot be allocated.
void init_list(CountList* list, CountListInfo** info, const char* name);

// Sets *list to empty and creates a registry record for it that is not in
// the registry (local set): its items are allocated without accounting, no
// reclaim touches it and the header never names it. Release the record with
// free() once the list is merged or destroyed.
void init_local_list(CountList* list, CountListInfo** info, const char* name);

// Counts one occurrence of text in the list whose first-item variable is
// list; a non-empty subText is then counted in the sub-list of text's item.
// parent is null for a top-level add and the owning item for a sub-list add;
// noCase non-zero compares ignoring ASCII case (the first spelling is kept);
// a list keeps the comparison of its first add until it is empty again.
// A null or empty text does nothing; a text beyond 243 characters is cut.
// Ends the process through OutOfMemory when no item can be allocated.
void add_item(CountList* list, CountListInfo* info, const char* text, const char* subText,
              CountItem* parent, int noCase);

// Adds every item of *src to the list *dst (registry record dstInfo), as if
// each of src's hits had been added after all of dst's: counts add up (held
// at INT32_MAX), a text dst holds keeps dst's spelling, sub-lists merge the
// same way, and an item dst lacks moves over with its sub-list and is
// charged to the memory accounting as a new item would be. *src is left
// empty. noCase is the comparison of both lists. Never reclaims.
void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase);

// Number of items of the chain (sub-lists not counted); 0 for null.
int32_t list_length(const CountItem* first);
// Sum of the counts of the chain's items (sub-lists not counted); 0 for null.
int32_t TotalList(const CountItem* first);

// Reorders the chain by count, highest first; items of equal count come out
// in the reverse of their previous order (so descending text order when the
// list was in text order). Returns the new first item.
CountItem* SortList(CountItem* first);

// As SortList for the first rows items of the result, which come out in
// the same order; the items after them follow in no particular order. For
// a table that shows only its top rows. rows below 0 sorts the whole chain.
CountItem* SortListHead(CountItem* first, int64_t rows);

// Moves the item whose text is text to just behind the item whose text is
// behindText, or to the front when behindText is empty. Both are found by
// exact comparison; when either is missing the chain is unchanged. Returns
// the new first item.
CountItem* MoveItem(CountItem* first, const char* text, const char* behindText);

// Releases every item of the chain and, before each, its whole sub-list.
void destroy(CountItem* first);

// Releases every registry record; the items are not touched.
void destroyListInfo();

// For the memory layer's reclaim: unlinks item, which follows prev in the
// chain of info's list (prev null for the first item), and releases it with
// its whole sub-list. Returns the number of items released.
int32_t ListDropItem(CountListInfo* info, CountItem* prev, CountItem* item);

// The memory cap's allocation. It lives here because a reclaim walks the
// lists; the settings and counters are analysis/smart_memory's.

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

// Module reset: releases every registry record, those that gListInfoClear
// took out of the registry included, and empties the registry. The items
// are not touched, and a list whose record is gone must not be added to.
void ListReset();

}  // namespace tw
