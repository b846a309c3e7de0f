// Shared set-up of the fuzz targets: a fixed zone with summer time, the
// report output sent nowhere, and the log source reset per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw {
struct HitRecord;
}

namespace fuzz {

// Once per process: TZ, the output stream.
void InitOnce();
// Per input: every setting of the log source back to its start, the given
// date order (1-6; anything else keeps the default), the GMT correction and
// debug output, then the epoch window and offset computed.
void ResetLogSource(int dateOrder, int fixGmt, int debug);
// Aborts when a returned hit breaks the parser's contract: a URL that is
// present and not "-", a time that is neither 0 nor -1, and no text longer
// than 243 characters.
void CheckHit(const tw::HitRecord& hit);
// Feeds data line by line (split at LF) through the parser.
void FeedLines(const uint8_t* data, size_t size);
// Writes data to an anonymous in-memory file and reads it through the block
// reader and the parser, as a log file is read. Returns false when the
// in-memory file could not be made.
bool ParseAsFile(const uint8_t* data, size_t size);
// One gzip member holding data, deflated at the given zlib level (1-9);
// empty when zlib fails.
std::string GzipMember(const void* data, size_t size, int level);

}  // namespace fuzz
