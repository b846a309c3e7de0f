// The reset of the whole log source layer.
#include "didudaze/didudaze.h"

#include "didudaze/log_dir.h"

namespace tw {

void DidudAze_Reset() {
    DidudAze_ResetReader();
    LogDir_Reset();
    LogList_Reset();
    DidudAze_ResetSettings();
}

}  // namespace tw
