// The search tree of a counting list: insertion and erasure in a treap
// whose priorities come from the items' addresses.
#include "analysis/list_treap.h"

#include <cstdint>

#include "analysis/list_text_key.h"

namespace tw {

static uint64_t Priority(const CountItem* item);
static CountItem* TreeMerge(CountItem* a, CountItem* b);

// *pred is set to the last node the descent leaves to the right: the
// in-order predecessor, which the rotations on the way back do not change.
CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase, CountItem** pred) {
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

CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase, int* found) {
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

CountItem* TreeEraseAnywhere(CountItem* tree, const CountItem* item, int* found) {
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

// A well-mixed hash of the address: the treap's priorities are as good as
// random, and an item carries none of its own.
static uint64_t Priority(const CountItem* item) {
    uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

}  // namespace tw
