// A call between the listing of the logs and their reading, for tests only:
// logs renamed, renumbered or removed in that moment, deterministically.
#pragma once

namespace tw {

// hook(data) is called once the logs are listed, before any is read; null
// removes it (as ResetAnalysis does).
void SetAfterListingHookForTests(void (*hook)(void* data), void* data);

}  // namespace tw
