// Reading one compressed log on several threads (analysis/parallel): the
// decoding is a stream and stays on one thread, which cuts the decoded text
// at line ends into chunks; counting threads count each chunk into a share
// of its own, and the shares are merged in chunk order, as the pieces of a
// plain file are, so that the counts are those of one thread's reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/counts.h"
#include "analysis/piece_files.h"
#include "common/request.h"
#include "logsource/settings.h"

namespace tw {

// A compressed log of at least this many bytes is read in chunks; below
// it the threads' start and the merges cost more than they save.
constexpr int64_t kMinChunkedLog = int64_t{256} * 1024;

// 1 when a compressed log of that many bytes is worth reading in chunks.
int WorthReadingInChunks(int64_t compressedSize);

// What the reading of the log found, as a one-thread reading would have.
struct ChunkedReading {
    int32_t hitsRead;
    int left;                  // a hit after the range ended the reading
    int64_t bytesRead;         // compressed bytes, as one thread reads them
    int64_t longLinesSkipped;  // of the chunks counted
    int headerSeen;      // a header line where it could change the dialect: read it again whole
    int lost;            // the file could not be opened as the listed one
    int orderDependent;  // a time conversion that the calls before decide
};

// Reads the compressed file, decoding on this thread and counting on up to
// threads - 1 others, into *share (an empty share of main); *out says what
// the reading found. With headerSeen or lost set, *share is to be emptied
// and the file read again whole.
void ReadCompressedInChunks(const ReportRequest* req, const ReaderSettings* settings,
                            const AnalysisState* main, size_t findLen, const FileWork& file,
                            int threads, AnalysisState* share, ChunkedReading* out);

}  // namespace tw
