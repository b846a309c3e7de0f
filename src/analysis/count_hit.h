// Counting one hit: the filters a hit of the range passes, then every
// counter and list of a counting record it belongs to.
#pragma once

#include <cstddef>

#include "analysis/counts.h"
#include "common/request.h"
#include "logsource/parse_line.h"

namespace tw {

// One hit already known to lie in the range: the filters, then every
// counter and list of *state it belongs to. findLen is the length of the
// find path. Reads req only; with DNS look-ups off, touches nothing shared
// when state is local, so that threads may count into states of their own.
void CountHit(const ReportRequest* req, AnalysisState* state, HitRecord* hit, size_t findLen);

}  // namespace tw
