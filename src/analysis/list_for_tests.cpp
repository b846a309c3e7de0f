// Functions that only the tests call: they set up states that the program
// reaches by longer ways.
#include "analysis/list_for_tests.h"

#include <cstring>

#include "analysis/list_index.h"

namespace tw {

// Relinks one item by changing next pointers, after finding its predecessor and its target;
// counts, texts and tree links stay as they are.
CountItem* MoveItem(CountItem* first, const char* text, const char* behindText) {
    if (first == nullptr || text == nullptr) return first;
    // Rows sorted earlier no longer match once the chain changes.
    if (first->index != nullptr) IndexSetSortedRows(first->index, 0);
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
        // Tested before anything is unlinked, so the chain stays whole; an item put behind itself
        // would form a loop.
        if (behind == nullptr || behind == item) return first;
    }
    prev->next = item->next;
    if (behind == nullptr) {
        item->next = first;
        // The index hangs on the first item alone, so it passes to the new head.
        item->index = first->index;
        first->index = nullptr;
        return item;
    }
    item->next = behind->next;
    behind->next = item;
    return first;
}

}  // namespace tw
