// Merging one counting list into another, as if the second's hits had been
// added after the first's: on the calling thread, one look-up per text.
#include "analysis/list_merge.h"

#include <cstdint>
#include <cstring>

#include "analysis/list_chain.h"
#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "analysis/reclaim.h"
#include "analysis/smart_memory.h"

namespace tw {

static int64_t MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                          CountItem* parent, int64_t srcItems, Grave* grave);
static int64_t MergeByLookUp(CountList* dst, CountListInfo* dstInfo, CountItem* b, int noCase,
                             CountItem* parent, Grave* grave);
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent);

void ListMerge(CountList* dst, CountListInfo* dstInfo, CountList* src, CountListInfo* srcInfo,
               int noCase) {
    int64_t srcItems = srcInfo != nullptr ? srcInfo->deepItems : -1;
    Grave grave;
    int64_t released = MergeChain(dst, dstInfo, src, noCase, nullptr, srcItems, &grave);
    KeepGrave(grave);
    if (dstInfo != nullptr && srcInfo != nullptr) {
        dstInfo->deepItems += srcInfo->deepItems - released;
        srcInfo->deepItems = 0;
    }
}

int64_t AbsorbCopy(CountItem* known, CountItem* copy, CountListInfo* dstInfo, int noCase,
                   Grave* grave) {
    int64_t sum = static_cast<int64_t>(known->count) + copy->count;
    known->count = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    int64_t released = 1;
    if (copy->subList != nullptr)
        released += MergeChain(&known->subList, dstInfo, &copy->subList, noCase, known, -1, grave);
    Bury(grave, copy);
    return released;
}

// parent: the item whose sub-list dst is, null for a top-level list;
// srcItems: the items of src with its sub-lists, or -1 when not known.
// Returns the number of src's items released as dst held their texts.
static int64_t MergeChain(CountList* dst, CountListInfo* dstInfo, CountList* src, int noCase,
                          CountItem* parent, int64_t srcItems, Grave* grave) {
    CountItem* b = *src;
    *src = nullptr;
    if (b == nullptr) return 0;
    if (*dst != nullptr) return MergeByLookUp(dst, dstInfo, b, noCase, parent, grave);
    // Into an empty list the chain and its index move as they are.
    *dst = b;
    if (parent == nullptr && srcItems >= 0) {
        SmartAdoptList(kCountItemCharge, srcItems, ListLength(b), dstInfo);
    } else {
        AdoptChain(dstInfo, b, parent);
    }
    return 0;
}

// Each item of src (the chain from b) is looked up in dst's index and
// counted there, or linked in with its sub-list and charged to the
// accounting as new; IndexLink keeps a list under the memory cap in text
// order. dst's hits came first, so a text both hold keeps dst's spelling.
static int64_t MergeByLookUp(CountList* dst, CountListInfo* dstInfo, CountItem* b, int noCase,
                             CountItem* parent, Grave* grave) {
    int64_t released = 0;
    CountListIndex* srcIndex = b->index;
    b->index = nullptr;
    ReleaseIndex(srcIndex);
    while (b != nullptr) {
        CountItem* next = b->next;
        // Set when b's list had a table, and then of the same comparison.
        uint32_t hash = b->hash;
        CountItem* known = IndexFind(*dst, b->text, strlen(b->text), noCase, &hash);
        if (known != nullptr) {
            released += AbsorbCopy(known, b, dstInfo, noCase, grave);
        } else {
            SmartAdopt(kCountItemCharge, dstInfo, parent);
            AdoptChain(dstInfo, b->subList, b);
            b->next = nullptr;
            b->left = nullptr;
            b->right = nullptr;
            IndexLink(dst, b, noCase, hash);
        }
        b = next;
    }
    if ((*dst)->index != nullptr) IndexSetSortedRows((*dst)->index, 0);
    return released;
}

// Charges the items of a sub-list that moved over with its parent.
static void AdoptChain(CountListInfo* info, CountItem* first, CountItem* parent) {
    // Without the accounting there is nothing to charge, and a long walk.
    if (!SmartMemoryEnabled()) return;
    for (CountItem* it = first; it != nullptr; it = it->next) {
        SmartAdopt(kCountItemCharge, info, parent);
        AdoptChain(info, it->subList, it);
    }
}

}  // namespace tw
