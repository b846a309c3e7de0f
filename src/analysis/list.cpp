// Counting lists. The chain of a list is kept in ascending text order, as
// the report and the memory cap expect, but a text is found through a treap
// over the same items (keyed on the text, prioritised by a hash of the
// item's address), so that adding costs O(log n) instead of a walk.
#include "analysis/list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/smart_memory.h"
#include "common/text.h"

namespace tw {

static CountListInfo* mpListInfoFirst = nullptr;
static CountListInfo* mpListInfoLast = nullptr;

static int CompareText(const char* a, const char* b, int noCase);
static CountItem* TreeFind(CountItem* root, const char* key, int noCase, CountItem** pred);
static CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase);
static CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase);
static CountItem* TreeMerge(CountItem* a, CountItem* b);
static CountItem* MergeByCount(CountItem* a, CountItem* b);
static int32_t ReleaseChain(CountItem* first);

CountListInfo* gListInfoFirst() { return mpListInfoFirst; }
CountListInfo* gListInfoLast() { return mpListInfoLast; }

void gListInfoClear() {
    mpListInfoFirst = nullptr;
    mpListInfoLast = nullptr;
}

void ListReset() { gListInfoClear(); }

void init_list(CountList* list, CountListInfo** info, const char* name) {
    *list = nullptr;
    CountListInfo* record = static_cast<CountListInfo*>(calloc(1, sizeof(CountListInfo)));
    if (record == nullptr) exit(1);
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

void add_item(CountList* list, CountListInfo* info, const char* text, const char* subText,
              CountItem* parent, int noCase) {
    if (list == nullptr || text == nullptr || text[0] == '\0') return;
    if (subText != nullptr && subText[0] == '\0') subText = nullptr;
    char key[kFieldSize];
    CopyText(key, text);
    if (parent == nullptr && info != nullptr) info->noCase = noCase;

    CountItem* pred = nullptr;
    CountItem* item = TreeFind(*list != nullptr ? (*list)->root : nullptr, key, noCase, &pred);
    if (item != nullptr) {
        if (item->count < INT32_MAX) item->count++;
    } else {
        item = static_cast<CountItem*>(
            smart_alloc(kCountItemCharge, sizeof(CountItem), info, parent));
        if (item == nullptr) exit(1);
        memset(item, 0, sizeof(CountItem));
        CopyText(item->text, key);
        item->count = 1;
        // The allocation may have reclaimed items of this very list, so the
        // place is looked up again only now.
        CountItem* head = *list;
        CountItem* root = head != nullptr ? head->root : nullptr;
        TreeFind(root, key, noCase, &pred);
        if (pred != nullptr) {
            item->next = pred->next;
            pred->next = item;
        } else {
            item->next = head;
            *list = item;
            if (head != nullptr) head->root = nullptr;
        }
        (*list)->root = TreeInsert(root, item, noCase);
    }
    if (subText != nullptr) add_item(&item->subList, info, subText, nullptr, item, noCase);
}

int32_t list_length(const CountItem* first) {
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
    CountItem* root = first->root;
    first->root = nullptr;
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
    sorted->root = root;
    return sorted;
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
        item->root = first->root;
        first->root = nullptr;
        return item;
    }
    item->next = behind->next;
    behind->next = item;
    return first;
}

void destroy(CountItem* first) { ReleaseChain(first); }

void destroyListInfo() {
    CountListInfo* record = mpListInfoFirst;
    while (record != nullptr) {
        CountListInfo* next = record->next;
        free(record);
        record = next;
    }
    gListInfoClear();
}

int32_t ListDropItem(CountListInfo* info, CountItem* prev, CountItem* item) {
    CountItem** head = info->head;
    CountItem* root = (*head)->root;
    (*head)->root = nullptr;
    root = TreeErase(root, item, info->noCase);
    if (prev == nullptr) {
        *head = item->next;
    } else {
        prev->next = item->next;
    }
    if (*head != nullptr) (*head)->root = root;
    int32_t released = ReleaseChain(item->subList);
    free(item);
    return released + 1;
}

// Byte order as unsigned characters; the case-insensitive form folds ASCII
// letters to lower case, as strcasecmp does.
static int CompareText(const char* a, const char* b, int noCase) {
    if (!noCase) return strcmp(a, b);
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; x++, y++) {
        int cx = (*x >= 'A' && *x <= 'Z') ? *x + 32 : *x;
        int cy = (*y >= 'A' && *y <= 'Z') ? *y + 32 : *y;
        if (cx != cy) return cx - cy;
        if (cx == 0) return 0;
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

// The item equal to key, or null; *pred is the greatest item below key.
static CountItem* TreeFind(CountItem* root, const char* key, int noCase, CountItem** pred) {
    *pred = nullptr;
    CountItem* node = root;
    while (node != nullptr) {
        int c = CompareText(key, node->text, noCase);
        if (c == 0) return node;
        if (c < 0) {
            node = node->left;
        } else {
            *pred = node;
            node = node->right;
        }
    }
    return nullptr;
}

static CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase) {
    if (tree == nullptr) return item;
    if (CompareText(item->text, tree->text, noCase) < 0) {
        tree->left = TreeInsert(tree->left, item, noCase);
        if (Priority(tree->left) > Priority(tree)) {
            CountItem* top = tree->left;
            tree->left = top->right;
            top->right = tree;
            return top;
        }
    } else {
        tree->right = TreeInsert(tree->right, item, noCase);
        if (Priority(tree->right) > Priority(tree)) {
            CountItem* top = tree->right;
            tree->right = top->left;
            top->left = tree;
            return top;
        }
    }
    return tree;
}

static CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase) {
    if (tree == nullptr) return nullptr;
    if (tree == item) return TreeMerge(tree->left, tree->right);
    if (CompareText(item->text, tree->text, noCase) < 0) {
        tree->left = TreeErase(tree->left, item, noCase);
    } else {
        tree->right = TreeErase(tree->right, item, noCase);
    }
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

static int32_t ReleaseChain(CountItem* first) {
    int32_t released = 0;
    while (first != nullptr) {
        CountItem* next = first->next;
        released += ReleaseChain(first->subList);
        free(first);
        released++;
        first = next;
    }
    return released;
}

}  // namespace tw
