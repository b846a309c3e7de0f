// The modern page's Virtual Hosts section, from the report model.
#pragma once

#include "report/report_model.h"

namespace tw {

// Writes the section: title, description, the hosts found and the
// requests that named none, and a table of host, hits, bytes and share.
void WriteModernVhostSection(const ModelSection* section);

}  // namespace tw
