// The index of a counting list. A text is found through an index instead
// of a walk: a treap over the chain's items (keyed on the text, prioritised
// by a hash of the item's address) gives the place of a new text in
// O(log n), and once the list is large a hash table finds a known text, the
// common case of a hit, in O(1).
//
// Under the memory cap the chain is kept in ascending text order for as
// long as the list lives, because the reclaims walk it in that order and
// which items they drop follows from it. Without the cap nothing reads the
// chain before the report sorts it, so once a list has its table the tree
// is dropped and a new text only goes into the table and onto the front of
// the chain: no comparison of texts is made on a hit, and the sort for the
// report orders by text itself (SortList). The text key, the tree and the
// table have files of their own; this one joins them.
#include "analysis/list_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/list_index_internal.h"
#include "analysis/list_slot_table.h"
#include "analysis/list_text_key.h"
#include "analysis/list_treap.h"
#include "analysis/smart_memory.h"
#include "common/alloc.h"

namespace tw {

// Lists below this size have no index at all: the chain, in text order, is
// searched as it is. Most sub-lists hold a text or two, and an index for
// each would cost more than their items.
constexpr uint32_t kIndexFromItems = 5;

static void IndexInsert(CountListIndex* index, CountItem* item, CountItem** pred, uint32_t hash);
static uint32_t ChainLength(const CountItem* head);
static void LinkIntoChain(CountList* list, CountItem* item, int noCase);
static CountListIndex* StartIndex(CountItem* head, uint32_t items, int noCase);
static void LinkIntoTable(CountList* list, CountItem* head, CountListIndex* index, CountItem* item,
                          uint32_t hash);
static void LinkIntoTree(CountList* list, CountItem* head, CountListIndex* index, CountItem* item,
                         uint32_t hash);

// The item whose text equals the first len bytes of text, or null. With a
// table, *hash becomes the text's hash (never 0) for the insertion after.
CountItem* IndexFind(CountItem* head, const char* text, size_t len, int noCase, uint32_t* hash) {
    CountListIndex* index = head->index;
    if (index == nullptr) {
        // Every item: a sort may have taken the chain out of text order.
        for (CountItem* item = head; item != nullptr; item = item->next) {
            if (CompareKey(text, len, item->text, noCase) == 0) return item;
        }
        return nullptr;
    }
    if (index->slots == nullptr) {
        for (CountItem* node = index->root; node != nullptr;) {
            int c = CompareKey(text, len, node->text, index->noCase);
            if (c == 0) return node;
            node = c < 0 ? node->left : node->right;
        }
        return nullptr;
    }
    // A hash the caller has (an item's own, from a list of the same
    // comparison) saves reading the text twice.
    uint32_t h = *hash != 0 ? *hash : HashText(text, len, index->noCase);
    *hash = h;
    const IndexSlot* slots = index->slots;
    if (index->bare) {
        for (uint32_t i = h & index->mask;; i = (i + 1) & index->mask) {
            CountItem* item = SlotItem(index, slots[i]);
            if (item == nullptr) return nullptr;
            if (item->hash == h && CompareKey(text, len, item->text, index->noCase) == 0)
                return item;
        }
    }
    const uintptr_t tag = SlotTag(h);
    for (uint32_t i = h & index->mask;; i = (i + 1) & index->mask) {
        uintptr_t bits = slots[i].bits;
        if (bits == 0) return nullptr;
        if ((bits >> kTagShift) != tag) continue;
        CountItem* item = SlotItem(index, slots[i]);
        if (item->hash == h && CompareKey(text, len, item->text, index->noCase) == 0) return item;
    }
}

void IndexLink(CountList* list, CountItem* item, int noCase, uint32_t hash) {
    CountItem* head = *list;
    item->index = nullptr;
    if (head == nullptr) {
        LinkIntoChain(list, item, noCase);
        return;
    }
    CountListIndex* index = head->index;
    if (index == nullptr) {
        const uint32_t items = ChainLength(head);
        if (items + 1 < kIndexFromItems) {
            LinkIntoChain(list, item, noCase);
            return;
        }
        index = StartIndex(head, items, noCase);
    }
    index->sortedRows = 0;
    head->index = nullptr;
    if (!index->textOrder) {
        LinkIntoTable(list, head, index, item, hash);
    } else {
        LinkIntoTree(list, head, index, item, hash);
    }
}

// An item whose text was rewritten in place after the list was built is
// no longer where its text says, so when the search by text misses it, it
// is looked for everywhere rather than left behind in the index once
// released.
void IndexErase(CountListIndex* index, CountItem* item) {
    index->sortedRows = 0;
    int found = 0;
    index->root = TreeErase(index->root, item, index->noCase, &found);
    if (!found) index->root = TreeEraseAnywhere(index->root, item, &found);
    index->items--;
    if (index->slots == nullptr) return;
    TableErase(index, item);
}

void ReleaseIndex(CountListIndex* index) {
    if (index == nullptr) return;
    ReleaseSlots(index);
    free(index);
}

uint32_t IndexItems(const CountListIndex* index) {
    return index->items;
}

uint64_t IndexSortedRows(const CountListIndex* index) {
    return index != nullptr ? index->sortedRows : 0;
}

void IndexSetSortedRows(CountListIndex* index, uint64_t rows, int64_t total) {
    index->sortedRows = rows;
    index->sortedTotal = total;
}

int64_t IndexSortedTotal(const CountListIndex* index) {
    return index != nullptr && index->sortedRows != 0 ? index->sortedTotal : -1;
}

int IndexInTextOrder(const CountListIndex* index) {
    return index == nullptr || index->textOrder;
}

int IndexKeepsOrder(const CountListIndex* index) {
    return index != nullptr && index->keepOrder;
}

int IndexNoCase(const CountListIndex* index) {
    return index != nullptr && index->noCase;
}

uint32_t IndexHashAhead(const CountItem* head, const char* text, size_t len) {
    const CountListIndex* index = head->index;
    if (index == nullptr || index->slots == nullptr) return 0;
    uint32_t hash = HashText(text, len, index->noCase);
    IndexPrefetch(head, hash);
    return hash;
}

void IndexPrefetch(const CountItem* head, uint32_t hash) {
    const CountListIndex* index = head->index;
    if (index != nullptr && index->slots != nullptr)
        __builtin_prefetch(&index->slots[hash & index->mask]);
}

void IndexPrefetchItem(const CountItem* head, uint32_t hash) {
    const CountListIndex* index = head->index;
    if (index == nullptr || index->slots == nullptr || index->bare || hash == 0) return;
    // A text's item is a probe or two from its place; beyond that the
    // look-up itself does as well.
    constexpr uint32_t kProbes = 4;
    const uintptr_t tag = SlotTag(hash);
    uint32_t i = hash & index->mask;
    for (uint32_t k = 0; k < kProbes; k++, i = (i + 1) & index->mask) {
        const uintptr_t bits = index->slots[i].bits;
        if (bits == 0) return;
        if ((bits >> kTagShift) != tag) continue;
        const char* item = reinterpret_cast<const char*>(SlotItem(index, index->slots[i]));
        __builtin_prefetch(item);
        __builtin_prefetch(item + 64);
        return;
    }
}

// Adds item, whose text the list does not hold yet; *pred becomes the
// greatest item below it (null when it comes first).
static void IndexInsert(CountListIndex* index, CountItem* item, CountItem** pred, uint32_t hash) {
    *pred = nullptr;
    index->root = TreeInsert(index->root, item, index->noCase, pred);
    index->items++;
    if (index->slots != nullptr) {
        // Kept at most half full, so that probes stay short.
        if (index->items * 2 > index->mask + 1) TableGrow(index);
        if (index->slots != nullptr) {
            if (hash == 0) hash = HashText(item->text, strlen(item->text), index->noCase);
            TablePut(index, hash, item);
        }
    } else if (index->items >= kHashFromItems) {
        TableBuild(index);
    }
}

static uint32_t ChainLength(const CountItem* head) {
    uint32_t items = 0;
    for (const CountItem* it = head; it != nullptr; it = it->next) items++;
    return items;
}

// A list without an index: item goes behind the greatest text below it, as
// the tree would place it, so that the chain is in text order unless a sort
// has reordered it.
static void LinkIntoChain(CountList* list, CountItem* item, int noCase) {
    CountItem* behind = nullptr;
    for (CountItem* it = *list; it != nullptr; it = it->next) {
        if (CompareText(it->text, item->text, noCase) < 0 &&
            (behind == nullptr || CompareText(it->text, behind->text, noCase) > 0))
            behind = it;
    }
    CountItem** at = behind != nullptr ? &behind->next : list;
    item->next = *at;
    *at = item;
}

// The list outgrows its chain: an index over the items it has, each put
// into the tree by its text (the chain may be out of order); the new item
// then goes in as into any indexed list.
static CountListIndex* StartIndex(CountItem* head, uint32_t items, int noCase) {
    auto* fresh = static_cast<CountListIndex*>(CheckedCalloc(1, sizeof(CountListIndex)));
    fresh->noCase = noCase ? 1 : 0;
    fresh->keepOrder = SmartMemoryMaxBytesToAllocate() > 0 ? 1 : 0;
    fresh->bare = kTagsFit ? 0 : 1;
    fresh->textOrder = 1;
    fresh->items = items;
    for (CountItem* it = head; it != nullptr; it = it->next) {
        CountItem* ignored = nullptr;
        it->left = nullptr;
        it->right = nullptr;
        fresh->root = TreeInsert(fresh->root, it, fresh->noCase, &ignored);
    }
    return fresh;
}

// A list past its tree: the table alone finds a text, and a new one goes
// onto the front of the chain.
static void LinkIntoTable(CountList* list, CountItem* head, CountListIndex* index, CountItem* item,
                          uint32_t hash) {
    index->items++;
    if (index->items * 2 > index->mask + 1) TableGrow(index);
    if (hash == 0) hash = HashText(item->text, strlen(item->text), index->noCase);
    TablePut(index, hash, item);
    item->next = head;
    *list = item;
    item->index = index;
}

// A list in text order: the tree gives item its place in the chain. Without
// the memory cap the tree goes once the table is there (see the top).
static void LinkIntoTree(CountList* list, CountItem* head, CountListIndex* index, CountItem* item,
                         uint32_t hash) {
    CountItem* pred = nullptr;
    IndexInsert(index, item, &pred, hash);
    if (!index->keepOrder && index->slots != nullptr) {
        index->root = nullptr;
        index->textOrder = 0;
    }
    if (pred != nullptr) {
        item->next = pred->next;
        pred->next = item;
    } else {
        item->next = head;
        *list = item;
    }
    (*list)->index = index;
}

}  // namespace tw
