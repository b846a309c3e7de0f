// Merging two large counting lists on several threads: the look-ups of the
// second list's texts are shared out, and the texts new to the first are
// put into its table side by side.
#include "analysis/list_merge_on_threads.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/list_chain.h"
#include "analysis/list_index.h"
#include "analysis/list_internal.h"
#include "analysis/list_merge.h"
#include "analysis/list_slot_table_shared.h"
#include "common/run_parts.h"

namespace tw {

// What one thread of a merge on threads found: the texts new to dst (first
// copies, in no order) and the copies it counted into dst's items.
struct MergePart {
    std::vector<CountItem*> fresh;
    size_t put = 0;  // fresh items put into the table beside the other parts
    int64_t released = 0;
    Grave grave;
};

static void LookUpShare(CountItem* a, CountListInfo* dstInfo, const CountListIndex* srcIndex,
                        uint32_t begin, uint32_t end, int noCase, MergePart* part);
static int64_t LinkFresh(CountList* dst, std::vector<MergePart>* results, int noCase, int parts);

void ListMergeOnThreads(CountList* dst, CountListInfo* dstInfo, CountList* src,
                        CountListInfo* srcInfo, int noCase, int parts) {
    // Below this many items of src the threads cost more than they save.
    constexpr int32_t kItemsWorthParts = 16384;
    CountItem* a = *dst;
    CountItem* b = *src;
    // Only two lists past their trees and out of the accounting: then each
    // text of src is looked up in dst's table without changing it, each
    // item of dst is counted by the one thread that holds its text, and
    // the texts new to dst are linked in afterwards, on this thread.
    if (parts < 2 || a == nullptr || b == nullptr || IndexInTextOrder(a->index) ||
        IndexInTextOrder(b->index) || IndexKeepsOrder(a->index) || dstInfo == nullptr ||
        !dstInfo->local || ListLength(b) < kItemsWorthParts) {
        ListMerge(dst, dstInfo, src, srcInfo, noCase);
        return;
    }
    CountListIndex* srcIndex = b->index;
    b->index = nullptr;
    const uint32_t slots = IndexSlotCount(srcIndex);
    std::vector<MergePart> results(static_cast<size_t>(parts));
    RunParts(parts, [a, dstInfo, srcIndex, slots, noCase, parts, &results](int p) {
        LookUpShare(a, dstInfo, srcIndex, PartStart(slots, p, parts),
                    PartStart(slots, p + 1, parts), noCase, &results[static_cast<size_t>(p)]);
    });
    ReleaseIndex(srcIndex);
    *src = nullptr;

    int64_t released = LinkFresh(dst, &results, noCase, parts);
    if (srcInfo != nullptr) {
        dstInfo->deepItems += srcInfo->deepItems - released;
        srcInfo->deepItems = 0;
    }
}

// One thread's share of a merge on threads: the items of src's slots begin
// to end - 1, each looked up in dst's table (which does not change) and
// counted into the item there, or kept as new to dst.
static void LookUpShare(CountItem* a, CountListInfo* dstInfo, const CountListIndex* srcIndex,
                        uint32_t begin, uint32_t end, int noCase, MergePart* part) {
    // Far enough ahead to cover a miss on dst's table.
    constexpr size_t kAhead = 8;
    std::vector<CountItem*> items;
    IndexGatherItems(srcIndex, begin, end, &items);
    for (size_t k = 0; k < items.size(); k++) {
        if (k + kAhead < items.size()) IndexPrefetch(a, items[k + kAhead]->hash);
        CountItem* item = items[k];
        uint32_t hash = item->hash;
        CountItem* known = IndexFind(a, item->text, strlen(item->text), noCase, &hash);
        if (known == nullptr) {
            item->left = nullptr;
            item->right = nullptr;
            part->fresh.push_back(item);
            continue;
        }
        part->released += AbsorbCopy(known, item, dstInfo, noCase, &part->grave);
    }
}

// The end of a merge on threads: dst's table grows once for the new texts,
// which go into it side by side (those that cannot, see IndexPutShared,
// are linked one by one after) and into the chain; the copies counted into
// dst's items are kept for the end. Returns how many copies were counted.
static int64_t LinkFresh(CountList* dst, std::vector<MergePart>* results, int noCase, int parts) {
    CountItem* a = *dst;
    uint64_t fresh = 0;
    int64_t released = 0;
    for (const MergePart& part : *results) {
        fresh += part.fresh.size();
        released += part.released;
    }
    uint64_t total = static_cast<uint64_t>(ListLength(a)) + fresh;
    IndexReserve(a, total > UINT32_MAX / 2 ? UINT32_MAX / 2 : static_cast<uint32_t>(total), parts);
    RunParts(parts, [a, results](int p) {
        MergePart& part = (*results)[static_cast<size_t>(p)];
        part.put = IndexPutShared(a, part.fresh.data(), part.fresh.size());
    });
    for (MergePart& part : *results) {
        KeepGrave(part.grave);
        if (part.put > 0) IndexSplice(a, part.fresh[0], part.fresh[part.put - 1], part.put);
        for (size_t k = part.put; k < part.fresh.size(); k++) {
            part.fresh[k]->next = nullptr;
            IndexLink(dst, part.fresh[k], noCase, part.fresh[k]->hash);
        }
    }
    IndexSetSortedRows(a->index, 0);
    return released;
}

}  // namespace tw
