// The reset of the whole log source layer.
#include "logsource/log_source.h"

#include "logsource/log_dir.h"

namespace tw {

void LogSourceReset() {
    LogSourceResetReader();
    LogDirReset();
    LogListReset();
    LogSourceResetSettings();
}

}  // namespace tw
