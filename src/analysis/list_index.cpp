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
// report orders by text itself (SortList).
#include "analysis/list_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/smart_memory.h"
#include "common/alloc.h"
#include "common/big_block.h"
#include "common/bump_pool.h"
#include "common/run_parts.h"

namespace tw {

// Lists below this size are found through the tree alone, so that the many
// small sub-lists carry no table.
constexpr uint32_t kHashFromItems = 16;
// Lists below this size have no index at all: the chain, in text order, is
// searched as it is. Most sub-lists hold a text or two, and an index for
// each would cost more than their items.
constexpr uint32_t kIndexFromItems = 5;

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
static inline uintptr_t SlotTag(uint32_t hash) {
    return static_cast<uintptr_t>((hash * 0x9e3779b1u) >> 16);
}

static inline CountItem* SlotItem(const CountListIndex* index, IndexSlot slot) {
    return reinterpret_cast<CountItem*>(index->bare ? slot.bits : slot.bits & kAddressBits);
}

// Calls visit(slot, item) for each used slot of slots[begin, end) of the
// index's kind, with the items of the slots ahead asked for in the
// meantime: a walk of the slots that does not wait on each item in turn.
template <typename Visit>
static void VisitSlots(const CountListIndex* index, const IndexSlot* slots, uint32_t begin,
                       uint32_t end, const Visit& visit) {
    // Far enough ahead to cover a miss, near enough to stay in the cache.
    constexpr uint32_t kAhead = 16;
    for (uint32_t i = begin; i < end; i++) {
        if (i + kAhead < end && slots[i + kAhead].bits != 0)
            __builtin_prefetch(SlotItem(index, slots[i + kAhead]));
        if (slots[i].bits != 0) visit(slots[i], SlotItem(index, slots[i]));
    }
}

// Takes the first free slot from hash's place on, with a compare-and-swap,
// so that several threads may fill one table side by side.
static void PutShared(IndexSlot* slots, uint32_t mask, uint32_t hash, uintptr_t bits) {
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        uintptr_t expected = 0;
        if (__atomic_compare_exchange_n(&slots[i].bits, &expected, bits, false, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED))
            return;
    }
}

static uint32_t HashText(const char* text, size_t len, int noCase);
static int EqualKey(const char* itemText, const char* text, size_t len, int noCase);
static void IndexInsert(CountListIndex* index, CountItem* item, CountItem** pred, uint32_t hash);
static int CompareKey(const char* key, size_t len, const char* itemText, int noCase);
static void TablePut(CountListIndex* index, uint32_t hash, CountItem* item);
static void TableBuild(CountListIndex* index);
static void TableGrow(CountListIndex* index);
static size_t SlotBytes(uint32_t count);
static IndexSlot* AllocateSlots(uint32_t count);
static void ReleaseSlots(CountListIndex* index);
static CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase, CountItem** pred);
static CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase, int* found);
static CountItem* TreeEraseAnywhere(CountItem* tree, const CountItem* item, int* found);
static CountItem* TreeMerge(CountItem* a, CountItem* b);

// Byte order as unsigned characters; the case-insensitive form folds ASCII
// letters to lower case, as strcasecmp does. Equal runs are skipped eight
// bytes at a time: a word equal in both is equal folded too, and one
// holding the terminator ends the comparison. Word i is read only when the
// words before it are equal and hold no terminator, so only when both
// texts are longer than 8i bytes; an item is allocated up to the next
// multiple of 8 past its terminator (CountItemSize), so the word lies
// within it. The bytes behind a terminator may differ; the byte loop
// settles any word that is not equal.
int CompareText(const char* a, const char* b, int noCase) {
    size_t i = 0;
    for (; i + 8 <= static_cast<size_t>(kFieldSize); i += 8) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y) break;
        if (((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0) return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a) + i;
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b) + i;
    for (;; p++, q++) {
        int cx = *p;
        int cy = *q;
        if (noCase) {
            if (cx >= 'A' && cx <= 'Z') cx += 32;
            if (cy >= 'A' && cy <= 'Z') cy += 32;
        }
        if (cx != cy) return cx - cy;
        if (cx == 0) return 0;
    }
}

// Turns the bytes 'A' to 'Z' of a word to lower case and leaves every
// other byte (those above 127 included) as it is.
static inline uint64_t FoldWord(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t low7 = x & ~kHigh;
    uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;    // high bit: byte >= 'A'
    uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
    uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;
    return x | (upper >> 2);
}

static inline uint64_t LoadWord(const char* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

static inline uint64_t LoadHalf(const char* p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

static inline uint64_t MixWord(uint64_t h, uint64_t w, uint64_t k) {
    h = (h ^ w) * k;
    return h ^ (h >> 32);
}

// A hash of the first len bytes as the list compares them (folded to lower
// case when noCase): sixteen bytes a round in two independent lanes, and a
// tail read with loads that end at the last byte, so that nothing past len
// is read and no byte goes through memory on its own. Only consistency
// matters, not the value: a text is hashed the same way wherever it is.
static uint32_t HashText(const char* text, size_t len, int noCase) {
    constexpr uint64_t kA = 0xff51afd7ed558ccdULL;
    constexpr uint64_t kB = 0xc4ceb9fe1a85ec53ULL;
    uint64_t a = 0x9e3779b97f4a7c15ULL ^ len;
    uint64_t b = 0x2545f4914f6cdd1dULL;
    size_t i = 0;
    for (; i + 16 <= len; i += 16) {
        uint64_t x = LoadWord(text + i);
        uint64_t y = LoadWord(text + i + 8);
        if (noCase) {
            x = FoldWord(x);
            y = FoldWord(y);
        }
        a = MixWord(a, x, kA);
        b = MixWord(b, y, kB);
    }
    size_t rest = len - i;
    if (rest >= 8) {
        uint64_t x = LoadWord(text + i);
        a = MixWord(a, noCase ? FoldWord(x) : x, kA);
        i += 8;
        rest -= 8;
    }
    if (rest > 0) {
        uint64_t w;
        if (len >= 8) {
            // The last eight bytes, less those already taken.
            w = LoadWord(text + len - 8);
            if (noCase) w = FoldWord(w);
            w >>= 8 * (8 - rest);
        } else if (rest >= 4) {
            uint64_t lo = LoadHalf(text);
            uint64_t hi = LoadHalf(text + len - 4);
            if (noCase) {
                lo = FoldWord(lo);
                hi = FoldWord(hi);
            }
            w = lo | hi << (8 * (rest - 4));
        } else {
            auto byte = [text](size_t at) {
                return static_cast<uint64_t>(static_cast<unsigned char>(text[at]));
            };
            w = byte(0) | byte(rest / 2) << 8 | byte(rest - 1) << 16;
            if (noCase) w = FoldWord(w);
        }
        b = MixWord(b, w, kB);
    }
    uint64_t hash = (a ^ (b >> 17) ^ (b << 47)) * kB;
    uint32_t h = static_cast<uint32_t>(hash >> 32);
    return h != 0 ? h : 1;
}

// itemText equals the first len bytes of text under the list's comparison.
static int EqualKey(const char* itemText, const char* text, size_t len, int noCase) {
    return CompareKey(text, len, itemText, noCase) == 0;
}

// The item whose text equals the first len bytes of text, or null. With a
// table, *hash becomes the text's hash (never 0) for the insertion after.
CountItem* IndexFind(CountItem* head, const char* text, size_t len, int noCase, uint32_t* hash) {
    CountListIndex* index = head->index;
    if (index == nullptr) {
        // Every item: MoveItem may have taken the chain out of text order.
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
            if (item->hash == h && EqualKey(item->text, text, len, index->noCase)) return item;
        }
    }
    const uintptr_t tag = SlotTag(h);
    for (uint32_t i = h & index->mask;; i = (i + 1) & index->mask) {
        uintptr_t bits = slots[i].bits;
        if (bits == 0) return nullptr;
        if ((bits >> kTagShift) != tag) continue;
        CountItem* item = SlotItem(index, slots[i]);
        if (item->hash == h && EqualKey(item->text, text, len, index->noCase)) return item;
    }
}

// The order of CompareText between the first len bytes of key (none of
// them 0) and an item's text, which may be shorter than the key: the item
// is read word by word only while it matches the key, so never past the
// word holding its terminator, and byte by byte from the first word that
// differs, so never past its terminator.
static int CompareKey(const char* key, size_t len, const char* itemText, int noCase) {
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t x;
        uint64_t y;
        memcpy(&x, key + i, 8);
        memcpy(&y, itemText + i, 8);
        if (x != y) break;
    }
    for (; i < len; i++) {
        int x = static_cast<unsigned char>(key[i]);
        int y = static_cast<unsigned char>(itemText[i]);
        if (noCase) {
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
        }
        if (x != y) return x - y;
    }
    return itemText[len] == '\0' ? 0 : -1;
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

void ReleaseIndex(CountListIndex* index) {
    if (index == nullptr) return;
    ReleaseSlots(index);
    free(index);
}

static size_t SlotBytes(uint32_t count) {
    return static_cast<size_t>(count) * sizeof(IndexSlot);
}

// Not calloc: its fresh pages are first mapped to the shared zero page by
// the probes' reads and fault again on their first write, and with several
// threads each such fault makes every core of the process flush its
// mappings. Writing each slot first maps every page once.
static IndexSlot* AllocateSlots(uint32_t count) {
    auto* slots = static_cast<IndexSlot*>(BigBlockTake(SlotBytes(count)));
    if (slots == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; i++) slots[i].bits = 0;
    return slots;
}

static void ReleaseSlots(CountListIndex* index) {
    BigBlockRelease(index->slots, SlotBytes(index->mask + 1));
    index->slots = nullptr;
}

// Files item under hash, which it keeps for the moves and the erasure.
static void TablePut(CountListIndex* index, uint32_t hash, CountItem* item) {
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

// (Re)builds the table from the tree with at least twice as many slots as
// items. When the slots cannot be had, the list goes on with the tree alone.
static void TableBuild(CountListIndex* index) {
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

// Doubles the table, moving each slot by the hash it holds. Without the
// tree a table that cannot grow cannot go on either: the list would fill
// it, so that is the end of the run's memory.
static void TableGrow(CountListIndex* index) {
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

static uint64_t Priority(const CountItem* item) {
    uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// *pred is set to the last node the descent leaves to the right: the
// in-order predecessor, which the rotations on the way back do not change.
static CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase, CountItem** pred) {
    if (tree == nullptr) return item;
    if (CompareText(item->text, tree->text, noCase) < 0) {
        tree->left = TreeInsert(tree->left, item, noCase, pred);
        if (Priority(tree->left) > Priority(tree)) {
            CountItem* top = tree->left;
            tree->left = top->right;
            top->right = tree;
            return top;
        }
    } else {
        *pred = tree;
        tree->right = TreeInsert(tree->right, item, noCase, pred);
        if (Priority(tree->right) > Priority(tree)) {
            CountItem* top = tree->right;
            tree->right = top->left;
            top->left = tree;
            return top;
        }
    }
    return tree;
}

static CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase, int* found) {
    if (tree == nullptr) return nullptr;
    if (tree == item) {
        *found = 1;
        return TreeMerge(tree->left, tree->right);
    }
    if (CompareText(item->text, tree->text, noCase) < 0) {
        tree->left = TreeErase(tree->left, item, noCase, found);
    } else {
        tree->right = TreeErase(tree->right, item, noCase, found);
    }
    return tree;
}

static CountItem* TreeEraseAnywhere(CountItem* tree, const CountItem* item, int* found) {
    if (tree == nullptr) return nullptr;
    if (tree == item) {
        *found = 1;
        return TreeMerge(tree->left, tree->right);
    }
    tree->left = TreeEraseAnywhere(tree->left, item, found);
    if (!*found) tree->right = TreeEraseAnywhere(tree->right, item, found);
    return tree;
}

// Joins two treaps whose every key in a is below every key in b.
static CountItem* TreeMerge(CountItem* a, CountItem* b) {
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    if (Priority(a) > Priority(b)) {
        a->right = TreeMerge(a->right, b);
        return a;
    }
    b->left = TreeMerge(a, b->left);
    return b;
}

// Links item, which the list does not hold, into the chain and the index
// of *list.
void IndexLink(CountList* list, CountItem* item, int noCase, uint32_t hash) {
    CountItem* pred = nullptr;
    CountItem* head = *list;
    item->index = nullptr;
    if (head != nullptr && head->index != nullptr) head->index->sortedRows = 0;
    if (head == nullptr || head->index == nullptr) {
        uint32_t items = 0;
        for (CountItem* it = head; it != nullptr; it = it->next) items++;
        if (items + 1 < kIndexFromItems) {
            // Behind the greatest text below it, as the tree would place
            // it, so that the chain is in text order unless MoveItem moved
            // one of its items.
            CountItem* behind = nullptr;
            for (CountItem* it = head; it != nullptr; it = it->next) {
                if (CompareText(it->text, item->text, noCase) < 0 &&
                    (behind == nullptr || CompareText(it->text, behind->text, noCase) > 0))
                    behind = it;
            }
            CountItem** at = behind != nullptr ? &behind->next : list;
            item->next = *at;
            *at = item;
            return;
        }
        // The list outgrows its chain: an index over the items it has, each
        // put into the tree by its text (the chain may be out of order),
        // then the new one goes in as into any indexed list.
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
        head->index = fresh;
    }
    CountListIndex* index = head->index;
    head->index = nullptr;
    if (!index->textOrder) {
        index->items++;
        if (index->items * 2 > index->mask + 1) TableGrow(index);
        if (hash == 0) hash = HashText(item->text, strlen(item->text), index->noCase);
        TablePut(index, hash, item);
        item->next = head;
        *list = item;
        item->index = index;
        return;
    }
    IndexInsert(index, item, &pred, hash);
    if (!index->keepOrder && index->slots != nullptr) {
        // From here on the table alone finds a text (see the top).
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

int32_t ReleaseItems(CountItem* first) {
    int32_t released = 0;
    while (first != nullptr) {
        CountItem* next = first->next;
        ReleaseIndex(first->index);
        released += ReleaseItems(first->subList);
        if (!BumpPoolHolds(first)) free(first);
        released++;
        first = next;
    }
    return released;
}

uint32_t IndexItems(const CountListIndex* index) {
    return index->items;
}

void IndexGatherCounts(const CountListIndex* index,
                       std::vector<std::pair<int32_t, CountItem*>>* keys) {
    IndexGatherCountsOf(index, 0, index->mask + 1, keys);
}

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

uint32_t IndexSlotCount(const CountListIndex* index) {
    return index != nullptr && index->slots != nullptr ? index->mask + 1 : 0;
}

void IndexGatherItems(const CountListIndex* index, uint32_t begin, uint32_t end,
                      std::vector<CountItem*>* items) {
    VisitSlots(index, index->slots, begin, end,
               [items](IndexSlot, CountItem* item) { items->push_back(item); });
}

uint32_t IndexTextHash(const char* text, size_t len, int noCase) {
    return HashText(text, len, noCase);
}

uint32_t IndexHashPart(uint32_t hash, int bits) {
    return static_cast<uint32_t>(SlotTag(hash) >> (16 - bits));
}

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
        if ((address & ~kAddressBits) != 0) return k;
        item->next = k + 1 < count ? items[k + 1] : nullptr;
        PutShared(slots, mask, item->hash, address | SlotTag(item->hash) << kTagShift);
    }
    return count;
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

void IndexSplice(CountItem* head, CountItem* first, CountItem* last, size_t count) {
    last->next = head->next;
    head->next = first;
    head->index->items += static_cast<uint32_t>(count);
    head->index->sortedRows = 0;
}

void IndexPlaceShared(CountItem* head, const std::vector<const HashedItems*>& placed,
                      uint32_t items, int parts) {
    CountListIndex* index = head->index;
    uint32_t slotCount = index->mask + 1;
    while (slotCount < items * 2 + 2) slotCount *= 2;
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
        for (size_t k = static_cast<size_t>(p); k < placed.size();
             k += static_cast<size_t>(parts)) {
            for (const HashedItem& entry : *placed[k]) {
                if ((reinterpret_cast<uintptr_t>(entry.item) & ~kAddressBits) != 0) untagged[k] = 1;
            }
        }
    });
    int bare = index->bare;
    for (char one : untagged) bare |= one;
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

void IndexReserve(CountItem* head, uint32_t items, int parts) {
    CountListIndex* index = head->index;
    if (index == nullptr || index->slots == nullptr) return;
    if (static_cast<uint64_t>(items) * 2 <= index->mask + 1) return;
    if (parts < 2 || index->bare) {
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
                       PutShared(grown, mask, item->hash, slot.bits);
                   });
    });
    index->slots = grown;
    index->mask = mask;
    BigBlockRelease(old, SlotBytes(oldCount));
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

}  // namespace tw
