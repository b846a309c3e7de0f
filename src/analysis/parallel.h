// Reading the logs of one run on several threads: each thread counts whole
// files or pieces of large ones into a share of its own, and the shares are
// merged in list and piece order, so that the counts, the lists and every
// text come out as one thread reading the files in order would give them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/counts.h"
#include "analysis/reading_end.h"
#include "common/request.h"

namespace tw {

struct LogSource;

// 1 when the run may read on threads threads: more than one, and nothing
// whose result depends on the order of arrival across files or pieces
// (debugging rows written while reading, DNS look-ups, a memory cap whose
// reclaims follow the arrival of items, the find pattern's match memo).
int CanReadInParallel(const ReportRequest* req, const AnalysisState* state, int threads);

// Reads every log of source's list that overlaps the range (the step the
// one-thread driver takes through LogSourceNextLogFile) and counts its hits
// into *state with CountHit. Afterwards the source's reader's byte total is
// what a one-thread reading would have read, and *hitsRead the number of
// hits the reading yielded (those before the range and each file's first
// hit after it included). Piece sizes follow the file sizes and threads.
// When a time conversion of the library turns out to depend on the calls
// before it (near a change of the zone's offset), the logs are read again
// in order on the calling thread. heads, unless null, gives for each list
// (in the order of a record's groups) the rows its table shows, or null:
// a run of one file has those lists' heads sorted by the merge of its
// shares (MergeManyOnThreads).
void ReadLogsInParallel(const ReportRequest* req, LogSource* source, AnalysisState* state,
                        size_t findLen, int threads, int32_t* hitsRead,
                        const HeadRows* const* heads = nullptr);

}  // namespace tw
