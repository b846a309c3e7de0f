// The log source layer: finding the logs of a request, reading their lines,
// recognising their dialect and turning each line into a hit. The public
// face for the rest of the program: the settings, the log list and the
// default reader.
#pragma once

#include "logsource/log_list.h"
#include "logsource/log_reader.h"
#include "logsource/settings.h"

namespace tw {

// Restores every setting, buffer and list of the layer to its initial state
// (closing any open log and freeing the list).
void LogSourceReset();

}  // namespace tw
