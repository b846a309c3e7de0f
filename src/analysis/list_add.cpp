// Adding a text to a counting list: found through the list's index and
// counted, or made into a new item, charged to the memory cap and linked in.
#include "analysis/list_add.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/list_index.h"
#include "analysis/reclaim.h"
#include "common/alloc.h"

namespace tw {

static CountItem* AddText(CountList* list, CountListInfo* info, const char* text, size_t len,
                          uint32_t hash, const char* subText, CountItem* parent, int noCase);

void AddItem(CountList* list, CountListInfo* info, const char* text, const char* subText,
             CountItem* parent, int noCase) {
    if (list == nullptr || text == nullptr || text[0] == '\0') return;
    if (subText != nullptr && subText[0] == '\0') subText = nullptr;
    // A longer text is counted as its first 243 characters; 0: not
    // computed, a list hashes a text only once it has a table.
    AddText(list, info, text, strnlen(text, kFieldSize - 1), 0, subText, parent, noCase);
}

uint32_t ListPrefetch(const CountItem* first, const char* text, size_t len) {
    if (first == nullptr || text == nullptr || len == 0) return 0;
    return IndexHashAhead(first, text, len < kFieldSize - 1 ? len : kFieldSize - 1);
}

void ListPrefetchItem(const CountItem* first, uint32_t hash) {
    if (first != nullptr) IndexPrefetchItem(first, hash);
}

const CountItem* AddTextOfLength(CountList* list, CountListInfo* info, const char* text, size_t len,
                                 uint32_t hash, int noCase) {
    if (list == nullptr || text == nullptr || len == 0) return nullptr;
    return AddText(list, info, text, len < kFieldSize - 1 ? len : kFieldSize - 1, hash, nullptr,
                   nullptr, noCase);
}

static CountItem* AddText(CountList* list, CountListInfo* info, const char* text, size_t len,
                          uint32_t hash, const char* subText, CountItem* parent, int noCase) {
    CountItem* item = *list != nullptr ? IndexFind(*list, text, len, noCase, &hash) : nullptr;
    if (item != nullptr) {
        if (item->count < INT32_MAX) item->count++;
        // A count that grows may move the item in the report's order.
        if ((*list)->index != nullptr) IndexSetSortedRows((*list)->index, 0);
    } else {
        size_t size = CountItemSize(len);
        item = static_cast<CountItem*>(SmartAlloc(kCountItemCharge, size, info, parent));
        if (item == nullptr) OutOfMemory();
        // Zeroed whole: the comparison reads item texts a word at a time.
        memset(item, 0, size);
        memcpy(item->text, text, len);
        item->count = 1;
        if (info != nullptr) info->deepItems++;
        // The allocation may have reclaimed items of this very list, so the
        // place is looked up only now, by the insertion into the tree.
        IndexLink(list, item, noCase, hash);
    }
    if (subText != nullptr) AddItem(&item->subList, info, subText, nullptr, item, noCase);
    return item;
}

}  // namespace tw
