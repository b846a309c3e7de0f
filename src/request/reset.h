// The one reset of the whole program's state.
#pragma once

namespace tw {

// Calls the reset of every module that keeps state, so that the next
// request (or test) starts as the first of a fresh process does.
void ResetAllModules();

}  // namespace tw
