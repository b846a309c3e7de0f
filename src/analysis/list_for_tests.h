// Functions of the counting lists that only the tests call.
#pragma once

#include "analysis/count_item.h"

namespace tw {

// Moves the item whose text is text to just behind the item whose text is
// behindText, or to the front when behindText is empty. Both are found by
// exact comparison; when either is missing the chain is unchanged. Returns
// the new first item. Takes a small list out of text order, as a sort does.
CountItem* MoveItem(CountItem* first, const char* text, const char* behindText);

// The last record of the list registry (analysis/list_registry.h), null
// when it is empty.
CountListInfo* LastListInfo();

}  // namespace tw
