// Counting lists. The chain of a list is kept in ascending text order, as
// the report and the memory cap expect, but a text is found through an index
// instead of a walk: a treap over the same items (keyed on the text,
// prioritised by a hash of the item's address) gives the place of a new text
// in O(log n), and once the list is large a hash table finds a known text,
// the common case of a hit, in O(1).
#include "analysis/list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/smart_memory.h"
#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// Lists below this size are found through the tree alone, so that the many
// small sub-lists carry no table.
constexpr uint32_t kHashFromItems = 16;

struct IndexSlot {
    uint32_t hash;
    CountItem* item;  // null: a free slot
};

struct CountListIndex {
    CountItem* root;   // the treap
    IndexSlot* slots;  // open addressing, linear probing; null while small
    uint32_t mask;     // slot count - 1
    uint32_t items;    // items in the tree
    int32_t noCase;
};

static CountListInfo* mpListInfoFirst = nullptr;
static CountListInfo* mpListInfoLast = nullptr;
// Records that gListInfoClear took out of the registry: their lists may still
// be in use (an engine defined before the analysis keeps its record), so
// they live on until ListReset, chained through their next links.
static CountListInfo* mpRetiredInfo = nullptr;

static int CompareText(const char* a, const char* b, int noCase);
static uint32_t HashText(const char* text, size_t len, int noCase);
static int EqualKey(const char* itemText, const char* text, size_t len, int noCase);
static CountItem* IndexFind(CountListIndex* index, const char* text, size_t len, uint32_t* hash);
static void IndexInsert(CountListIndex* index, CountItem* item, CountItem** pred, uint32_t hash);
static int CompareKey(const char* key, size_t len, const char* itemText, int noCase);
static void IndexErase(CountListIndex* index, CountItem* item);
static void ReleaseIndex(CountListIndex* index);
static void TablePut(CountListIndex* index, uint32_t hash, CountItem* item);
static void TableBuild(CountListIndex* index);
static IndexSlot* AllocateSlots(uint32_t count);
static void ReleaseSlots(CountListIndex* index);
static CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase, CountItem** pred);
static CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase, int* found);
static CountItem* TreeEraseAnywhere(CountItem* tree, const CountItem* item, int* found);
static CountItem* TreeMerge(CountItem* a, CountItem* b);
static CountItem* MergeByCount(CountItem* a, CountItem* b);
static int32_t ReleaseChain(CountItem* first);
static void LinkNewItem(CountList* list, CountItem* item, int noCase, CountItem* pred,
                        uint32_t hash);
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent);
static void MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                       CountItem* parent);
static void ReleaseRecords(CountListInfo* record);
static CountItem* BuildTree(CountItem* first);
static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int32_t keep,
                           int64_t goal, int64_t* released);

CountListInfo* gListInfoFirst() {
    return mpListInfoFirst;
}
CountListInfo* gListInfoLast() {
    return mpListInfoLast;
}

void gListInfoClear() {
    if (mpListInfoFirst != nullptr) {
        mpListInfoLast->next = mpRetiredInfo;
        mpRetiredInfo = mpListInfoFirst;
    }
    mpListInfoFirst = nullptr;
    mpListInfoLast = nullptr;
}

void ListReset() {
    destroyListInfo();
    ReleaseRecords(mpRetiredInfo);
    mpRetiredInfo = nullptr;
}

void init_list(CountList* list, CountListInfo** info, const char* name) {
    *list = nullptr;
    auto* record = static_cast<CountListInfo*>(CheckedCalloc(1, sizeof(CountListInfo)));
    record->head = list;
    CopyText(record->name, name);
    if (mpListInfoFirst == nullptr) {
        mpListInfoFirst = record;
    } else {
        mpListInfoLast->next = record;
    }
    mpListInfoLast = record;
    *info = record;
}

void init_local_list(CountList* list, CountListInfo** info, const char* name) {
    *list = nullptr;
    auto* record = static_cast<CountListInfo*>(CheckedCalloc(1, sizeof(CountListInfo)));
    record->head = list;
    CopyText(record->name, name);
    record->local = 1;
    *info = record;
}

void add_item(CountList* list, CountListInfo* info, const char* text, const char* subText,
              CountItem* parent, int noCase) {
    if (list == nullptr || text == nullptr || text[0] == '\0') return;
    if (subText != nullptr && subText[0] == '\0') subText = nullptr;
    // A longer text is counted as its first 243 characters.
    size_t len = strnlen(text, kFieldSize - 1);

    CountItem* pred = nullptr;
    // 0: not computed; a list hashes a text only once it has a table.
    uint32_t hash = 0;
    CountItem* item = *list != nullptr ? IndexFind((*list)->index, text, len, &hash) : nullptr;
    if (item != nullptr) {
        if (item->count < INT32_MAX) item->count++;
    } else {
        item =
            static_cast<CountItem*>(smart_alloc(kCountItemCharge, sizeof(CountItem), info, parent));
        if (item == nullptr) OutOfMemory();
        // Zeroed whole: the comparison reads item texts a word at a time.
        memset(item, 0, sizeof(CountItem));
        memcpy(item->text, text, len);
        item->count = 1;
        // The allocation may have reclaimed items of this very list, so the
        // place is looked up only now, by the insertion into the tree.
        LinkNewItem(list, item, noCase, pred, hash);
    }
    if (subText != nullptr) add_item(&item->subList, info, subText, nullptr, item, noCase);
}

void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase) {
    MergeChain(dst, dstInfo, src, noCase, nullptr);
}

// parent: the item whose sub-list dst is, null for a top-level list. Each
// text of src costs one look-up in dst's table; the texts that are new to
// dst are then either linked one by one (a few) or, both chains being in
// text order, merged in one walk as a merge sort's merge step does, with
// the index built anew: linear where a search of dst's tree for each of
// many new texts is not.
static void MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                       CountItem* parent) {
    CountItem* b = *src;
    *src = nullptr;
    if (b == nullptr) return;
    CountListIndex* srcIndex = b->index;
    b->index = nullptr;
    CountItem* a = *dst;
    if (a == nullptr) {
        // Into an empty list the chain and its index move as they are.
        b->index = srcIndex;
        *dst = b;
        AdoptChain(dstInfo, b, parent);
        return;
    }
    // The texts dst knows are found through its index and counted there;
    // what is left of src (in text order still) is new to dst.
    ReleaseIndex(srcIndex);
    CountItem* fresh = nullptr;
    CountItem** freshTail = &fresh;
    uint32_t freshCount = 0;
    while (b != nullptr) {
        CountItem* next = b->next;
        uint32_t hash = 0;
        CountItem* known = IndexFind(a->index, b->text, strlen(b->text), &hash);
        if (known != nullptr) {
            int64_t sum = static_cast<int64_t>(known->count) + b->count;
            known->count = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
            if (b->subList != nullptr) {
                MergeChain(&known->subList, dstInfo, &b->subList, noCase, known);
            }
            free(b);
        } else {
            smart_adopt(kCountItemCharge, dstInfo, parent);
            AdoptChain(dstInfo, b->subList, b);
            b->left = nullptr;
            b->right = nullptr;
            *freshTail = b;
            freshTail = &b->next;
            freshCount++;
        }
        b = next;
    }
    *freshTail = nullptr;
    if (fresh == nullptr) return;
    CountListIndex* index = a->index;
    // A few new texts go in one by one; many are merged in one walk of both
    // chains, and the index is built anew, in time linear in both.
    if (static_cast<uint64_t>(freshCount) * 16 < index->items) {
        while (fresh != nullptr) {
            CountItem* next = fresh->next;
            fresh->next = nullptr;
            LinkNewItem(dst, fresh, noCase, nullptr, 0);
            fresh = next;
        }
        return;
    }
    a->index = nullptr;
    CountItem* head = nullptr;
    CountItem** tail = &head;
    uint32_t items = 0;
    while (a != nullptr || fresh != nullptr) {
        if (fresh == nullptr || (a != nullptr && CompareText(a->text, fresh->text, noCase) < 0)) {
            *tail = a;
            a = a->next;
        } else {
            *tail = fresh;
            fresh = fresh->next;
        }
        (*tail)->left = nullptr;
        (*tail)->right = nullptr;
        tail = &(*tail)->next;
        items++;
    }
    *tail = nullptr;
    index->noCase = noCase ? 1 : 0;
    index->items = items;
    index->root = BuildTree(head);
    if (index->slots != nullptr || items >= kHashFromItems) TableBuild(index);
    head->index = index;
    *dst = head;
}

int32_t list_length(const CountItem* first) {
    // The index counts the items of the list whose head holds it.
    if (first != nullptr && first->index != nullptr) {
        uint32_t items = first->index->items;
        return items > INT32_MAX ? INT32_MAX : static_cast<int32_t>(items);
    }
    int32_t n = 0;
    for (const CountItem* it = first; it != nullptr; it = it->next) n++;
    return n;
}

int32_t TotalList(const CountItem* first) {
    int64_t total = 0;
    for (const CountItem* it = first; it != nullptr; it = it->next) total += it->count;
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

CountItem* SortList(CountItem* first) {
    if (first == nullptr) return nullptr;
    CountListIndex* index = first->index;
    first->index = nullptr;
    // A stable sort by count of the reversed chain leaves equal counts in
    // the reverse of their previous order, which is the order a selection
    // that picks the last of the highest each time gives.
    CountItem* reversed = nullptr;
    while (first != nullptr) {
        CountItem* next = first->next;
        first->next = reversed;
        reversed = first;
        first = next;
    }
    // Bottom-up merge sort: bins[i] holds a sorted run of 2^i items, the
    // higher bins holding the earlier items.
    CountItem* bins[64] = {};
    while (reversed != nullptr) {
        CountItem* carry = reversed;
        reversed = reversed->next;
        carry->next = nullptr;
        int i = 0;
        while (bins[i] != nullptr) {
            carry = MergeByCount(bins[i], carry);
            bins[i] = nullptr;
            i++;
        }
        bins[i] = carry;
    }
    CountItem* sorted = nullptr;
    for (CountItem* bin : bins) {
        if (bin != nullptr) sorted = MergeByCount(bin, sorted);
    }
    sorted->index = index;
    return sorted;
}

CountItem* SortListHead(CountItem* first, int64_t rows) {
    if (first == nullptr || rows == 0) return first;
    if (rows < 0) return SortList(first);
    // Each item's count and place in one walk; SortList's order is count
    // first, then the later place first.
    std::vector<CountItem*> items;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    for (CountItem* it = first; it != nullptr; it = it->next) {
        keys.emplace_back(it->count, static_cast<uint32_t>(items.size()));
        items.push_back(it);
    }
    if (static_cast<uint64_t>(rows) >= items.size()) return SortList(first);
    size_t chosen = static_cast<size_t>(rows);
    std::partial_sort(
        keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(chosen), keys.end(),
        [](const std::pair<int32_t, uint32_t>& a, const std::pair<int32_t, uint32_t>& b) {
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        });
    std::vector<char> taken(items.size(), 0);
    for (size_t j = 0; j < chosen; j++) taken[keys[j].second] = 1;
    // The rest keep their chain; only the links around a taken item change.
    CountItem* rest = nullptr;
    CountItem* lastKept = nullptr;
    for (size_t i = 0; i < items.size(); i++) {
        if (taken[i]) continue;
        if (i == 0 || taken[i - 1]) {
            if (lastKept == nullptr)
                rest = items[i];
            else
                lastKept->next = items[i];
        }
        lastKept = items[i];
    }
    if (lastKept != nullptr) lastKept->next = nullptr;
    CountListIndex* index = first->index;
    first->index = nullptr;
    for (size_t j = 0; j + 1 < chosen; j++) items[keys[j].second]->next = items[keys[j + 1].second];
    items[keys[chosen - 1].second]->next = rest;
    CountItem* head = items[keys[0].second];
    head->index = index;
    return head;
}

CountItem* MoveItem(CountItem* first, const char* text, const char* behindText) {
    if (first == nullptr || text == nullptr) return first;
    if (strcmp(first->text, text) == 0) return first;
    CountItem* prev = first;
    while (prev->next != nullptr && strcmp(prev->next->text, text) != 0) prev = prev->next;
    CountItem* item = prev->next;
    if (item == nullptr) return first;
    CountItem* behind = nullptr;
    if (behindText != nullptr && behindText[0] != '\0') {
        for (behind = first; behind != nullptr; behind = behind->next) {
            if (strcmp(behind->text, behindText) == 0) break;
        }
        if (behind == nullptr || behind == item) return first;
    }
    prev->next = item->next;
    if (behind == nullptr) {
        item->next = first;
        item->index = first->index;
        first->index = nullptr;
        return item;
    }
    item->next = behind->next;
    behind->next = item;
    return first;
}

void destroy(CountItem* first) {
    ReleaseChain(first);
}

void destroyListInfo() {
    ReleaseRecords(mpListInfoFirst);
    mpListInfoFirst = nullptr;
    mpListInfoLast = nullptr;
}

int32_t ListDropItem(CountListInfo* info, CountItem* prev, CountItem* item) {
    CountItem** head = info->head;
    CountListIndex* index = (*head)->index;
    (*head)->index = nullptr;
    IndexErase(index, item);
    if (prev == nullptr) {
        *head = item->next;
    } else {
        prev->next = item->next;
    }
    if (*head != nullptr) {
        (*head)->index = index;
    } else {
        ReleaseIndex(index);
    }
    int32_t released = ReleaseChain(item->subList);
    free(item);
    return released + 1;
}

// Byte order as unsigned characters; the case-insensitive form folds ASCII
// letters to lower case, as strcasecmp does. Both texts lie in arrays of
// kFieldSize bytes (item texts and the caller's key), so equal runs are
// skipped eight bytes at a time: a word equal in both is equal folded too,
// and one holding the terminator ends the comparison. The bytes behind a
// terminator may differ; the byte loop settles any word that is not equal.
void* smart_alloc(int32_t charge, size_t realSize, CountListInfo* info, CountItem* parent) {
    // A local list is one thread's share: its accounting happens when it is
    // merged, in the order of a one-thread run.
    if (!SmartMemoryEnabled() || (info != nullptr && info->local)) return malloc(realSize);
    void* block = nullptr;
    if (SmartMemoryRoomLeft()) block = malloc(realSize);
    if (block == nullptr) {
        // The cap is soft: release a batch, then allocate whatever the cap.
        SmartMemoryNotePeak();
        smart_free(parent);
        block = malloc(realSize);
        if (block == nullptr) return nullptr;
    }
    if (parent == nullptr && info != nullptr) info->entries++;
    SmartMemoryCharge(charge);
    return block;
}

void smart_adopt(int32_t charge, CountListInfo* info, CountItem* parent) {
    if (!SmartMemoryEnabled() || (info != nullptr && info->local)) return;
    if (parent == nullptr && info != nullptr) info->entries++;
    SmartMemoryCharge(charge);
}

void smart_free(CountItem* protectedItem) {
    int64_t goal = static_cast<int64_t>(SmartMemoryReclaimSize()) * 1024;
    const int32_t keep = SmartMemoryKeepEntries();
    if (goal <= 0) return;
    int64_t released = 0;
    while (released < goal) {
        CountListInfo* largest = nullptr;
        for (CountListInfo* info = gListInfoFirst(); info != nullptr; info = info->next) {
            if (largest == nullptr || info->entries > largest->entries) largest = info;
        }
        if (largest == nullptr || largest->entries <= keep) break;
        if (!ReclaimFromList(largest, protectedItem, keep, goal, &released)) break;
    }
    SmartMemoryCountFreed(released);
}

char* smart_strdup(const char* text) {
    if (text == nullptr) return nullptr;
    char* copy = strdup(text);
    if (copy != nullptr || !SmartMemoryEnabled()) return copy;
    SmartMemoryNotePeak();
    smart_free(nullptr);
    return strdup(text);
}

static int CompareText(const char* a, const char* b, int noCase) {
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

// A hash of the first len bytes as the list compares them, eight at a time.
static uint32_t HashText(const char* text, size_t len, int noCase) {
    uint64_t hash = 0x9e3779b97f4a7c15ULL ^ len;
    size_t i = 0;
    for (;; i += 8) {
        uint64_t w = 0;
        if (i + 8 <= len) {
            memcpy(&w, text + i, 8);
        } else if (i < len) {
            memcpy(&w, text + i, len - i);
        } else {
            break;
        }
        if (noCase) w = FoldWord(w);
        hash = (hash ^ w) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    hash *= 0xc4ceb9fe1a85ec53ULL;
    uint32_t h = static_cast<uint32_t>(hash >> 32);
    return h != 0 ? h : 1;
}

// itemText equals the first len bytes of text under the list's comparison.
static int EqualKey(const char* itemText, const char* text, size_t len, int noCase) {
    if (itemText[len] != '\0') return 0;
    if (memcmp(itemText, text, len) == 0) return 1;
    if (!noCase) return 0;
    for (size_t i = 0; i < len; i++) {
        unsigned x = static_cast<unsigned char>(itemText[i]);
        unsigned y = static_cast<unsigned char>(text[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return 0;
    }
    return 1;
}

// The item whose text equals the first len bytes of text, or null. With a
// table, *hash becomes the text's hash (never 0) for the insertion after.
static CountItem* IndexFind(CountListIndex* index, const char* text, size_t len, uint32_t* hash) {
    if (index->slots == nullptr) {
        for (CountItem* node = index->root; node != nullptr;) {
            int c = CompareKey(text, len, node->text, index->noCase);
            if (c == 0) return node;
            node = c < 0 ? node->left : node->right;
        }
        return nullptr;
    }
    uint32_t h = HashText(text, len, index->noCase);
    *hash = h;
    for (uint32_t i = h & index->mask;; i = (i + 1) & index->mask) {
        CountItem* item = index->slots[i].item;
        if (item == nullptr) return nullptr;
        if (index->slots[i].hash == h && EqualKey(item->text, text, len, index->noCase)) {
            return item;
        }
    }
}

// The order of CompareText between the first len bytes of key (none of
// them 0) and an item's text, read no further than len + 1 bytes of it.
static int CompareKey(const char* key, size_t len, const char* itemText, int noCase) {
    if (!noCase) {
        int c = memcmp(key, itemText, len);
        if (c != 0) return c;
    } else {
        for (size_t i = 0; i < len; i++) {
            int x = static_cast<unsigned char>(key[i]);
            int y = static_cast<unsigned char>(itemText[i]);
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return x - y;
        }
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
        if (index->items * 2 > index->mask + 1) {
            TableBuild(index);
        } else {
            if (hash == 0) hash = HashText(item->text, strlen(item->text), index->noCase);
            TablePut(index, hash, item);
        }
    } else if (index->items >= kHashFromItems) {
        TableBuild(index);
    }
}

// The report may rewrite an item's text in place (a domain type becomes
// its description) after the list was built; such an item is no longer
// where its text says, so when the search by text misses it, it is looked
// for everywhere rather than left behind in the index once released.
static void IndexErase(CountListIndex* index, CountItem* item) {
    int found = 0;
    index->root = TreeErase(index->root, item, index->noCase, &found);
    if (!found) index->root = TreeEraseAnywhere(index->root, item, &found);
    index->items--;
    if (index->slots == nullptr) return;
    uint32_t mask = index->mask;
    IndexSlot* slots = index->slots;
    uint32_t i = HashText(item->text, strlen(item->text), index->noCase) & mask;
    while (slots[i].item != item) {
        if (slots[i].item == nullptr) {
            for (i = 0; i <= mask && slots[i].item != item; i++) {
            }
            if (i > mask) return;
            break;
        }
        i = (i + 1) & mask;
    }
    // Backward-shift deletion: close the gap so that no probe sequence is
    // cut short by it.
    for (uint32_t j = (i + 1) & mask; slots[j].item != nullptr; j = (j + 1) & mask) {
        uint32_t home = slots[j].hash & mask;
        int stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        slots[i] = slots[j];
        i = j;
    }
    slots[i].item = nullptr;
}

static void ReleaseIndex(CountListIndex* index) {
    if (index == nullptr) return;
    ReleaseSlots(index);
    free(index);
}

// Not calloc: its fresh pages are first mapped to the shared zero page by
// the probes' reads and fault again on their first write, and with several
// threads each such fault makes every core of the process flush its
// mappings. Writing each slot's item first maps every page once; a slot's
// hash is read only while its item is set.
static IndexSlot* AllocateSlots(uint32_t count) {
    auto* slots = static_cast<IndexSlot*>(malloc(static_cast<size_t>(count) * sizeof(IndexSlot)));
    if (slots == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; i++) slots[i].item = nullptr;
    return slots;
}

static void ReleaseSlots(CountListIndex* index) {
    free(index->slots);
    index->slots = nullptr;
}

static void TablePut(CountListIndex* index, uint32_t hash, CountItem* item) {
    uint32_t i = hash & index->mask;
    while (index->slots[i].item != nullptr) i = (i + 1) & index->mask;
    index->slots[i].hash = hash;
    index->slots[i].item = item;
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

static uint64_t Priority(const CountItem* item) {
    uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// The treap of a chain already in text order, built in one pass: the right
// spine is kept on a stack, and each new item, the greatest so far, takes
// below it the run of spine nodes of lower priority.
static CountItem* BuildTree(CountItem* first) {
    std::vector<CountItem*> spine;
    for (CountItem* item = first; item != nullptr; item = item->next) {
        CountItem* below = nullptr;
        while (!spine.empty() && Priority(spine.back()) < Priority(item)) {
            below = spine.back();
            spine.pop_back();
        }
        item->left = below;
        item->right = nullptr;
        if (!spine.empty()) spine.back()->right = item;
        spine.push_back(item);
    }
    return spine.empty() ? nullptr : spine.front();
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

// Stable merge by descending count: on equal counts the items of a, which
// came first, stay first.
static CountItem* MergeByCount(CountItem* a, CountItem* b) {
    CountItem* head = nullptr;
    CountItem** tail = &head;
    while (a != nullptr && b != nullptr) {
        if (b->count > a->count) {
            *tail = b;
            b = b->next;
        } else {
            *tail = a;
            a = a->next;
        }
        tail = &(*tail)->next;
    }
    *tail = a != nullptr ? a : b;
    return head;
}

// Links item, which the list does not hold, into the chain and the index
// of *list.
static void LinkNewItem(CountList* list, CountItem* item, int noCase, CountItem* pred,
                        uint32_t hash) {
    CountItem* head = *list;
    CountListIndex* index;
    if (head != nullptr) {
        index = head->index;
        head->index = nullptr;
    } else {
        index = static_cast<CountListIndex*>(CheckedCalloc(1, sizeof(CountListIndex)));
        index->noCase = noCase ? 1 : 0;
    }
    IndexInsert(index, item, &pred, hash);
    if (pred != nullptr) {
        item->next = pred->next;
        pred->next = item;
    } else {
        item->next = head;
        *list = item;
    }
    (*list)->index = index;
}

// Charges the items of a sub-list that moved over with its parent.
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent) {
    for (CountItem* it = first; it != nullptr; it = it->next) {
        smart_adopt(kCountItemCharge, info, parent);
        AdoptChain(info, it->subList, it);
    }
}

static int32_t ReleaseChain(CountItem* first) {
    int32_t released = 0;
    while (first != nullptr) {
        CountItem* next = first->next;
        ReleaseIndex(first->index);
        released += ReleaseChain(first->subList);
        free(first);
        released++;
        first = next;
    }
    return released;
}

static void ReleaseRecords(CountListInfo* record) {
    while (record != nullptr) {
        CountListInfo* next = record->next;
        free(record);
        record = next;
    }
}

// Passes over one list with a rising count threshold: items counted at most
// threshold times go, in chain order, until the list is down to the keep
// count or the goal is reached. Returns 0 when the list is above the keep
// count but holds nothing that may be dropped (only the protected item, or
// entries that no longer have items), so that the caller stops instead of
// choosing it for ever.
static int ReclaimFromList(CountListInfo* list, CountItem* protectedItem, int32_t keep,
                           int64_t goal, int64_t* released) {
    int64_t threshold = 1;
    while (list->entries > keep) {
        if (*released >= goal) return 1;
        int64_t lowestKept = INT64_MAX;
        CountItem* prev = nullptr;
        CountItem* item = *list->head;
        while (item != nullptr && list->entries > keep && *released < goal) {
            CountItem* next = item->next;
            if (item->count <= threshold && item != protectedItem) {
                int64_t bytes =
                    static_cast<int64_t>(ListDropItem(list, prev, item)) * kCountItemCharge;
                *released += bytes;
                SmartMemoryRelease(bytes);
                list->entries--;
                list->dropped++;
            } else {
                if (item != protectedItem && item->count < lowestKept) lowestKept = item->count;
                prev = item;
            }
            item = next;
        }
        if (item == nullptr && list->entries > keep) {
            // A complete walk: every item left is counted above threshold,
            // so the passes in between would drop nothing. Go straight to
            // the lowest count left.
            if (lowestKept == INT64_MAX) return 0;
            threshold = lowestKept;
        } else {
            threshold++;
        }
    }
    return 1;
}

}  // namespace tw
