// The search tree of a counting list: a treap over the chain's items, keyed
// on the text and prioritised by a hash of the item's address, so that its
// shape needs no field of its own. It gives a new text its place in text
// order in O(log n). The nodes are the items themselves (left, right).
#pragma once

#include "analysis/count_item.h"

namespace tw {

// Inserts item, whose text tree lacks under noCase, and returns the new
// root; *pred becomes the greatest item below it when there is one (the
// caller sets it to null first).
CountItem* TreeInsert(CountItem* tree, CountItem* item, int noCase, CountItem** pred);

// Takes item out of tree, found by its text; *found becomes 1 when it was.
// Returns the new root.
CountItem* TreeErase(CountItem* tree, const CountItem* item, int noCase, int* found);

// As TreeErase for an item whose text was rewritten since it went in: it is
// looked for by address in the whole tree.
CountItem* TreeEraseAnywhere(CountItem* tree, const CountItem* item, int* found);

}  // namespace tw
