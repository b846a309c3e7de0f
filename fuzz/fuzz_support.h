// Shared set-up of the fuzz targets: a fixed zone with summer time, the
// report output sent nowhere, and the settings of a log source per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/request.h"

namespace tw {
struct HitRecord;
struct LogSource;
}  // namespace tw

namespace fuzz {

// Once per process: TZ, the output stream.
void InitOnce();
// The log source settings of an input: the defaults but the given date
// order (1-6; anything else keeps the default), the GMT correction and the
// site format (none when null).
tw::LogSourceSettings InputSettings(int dateOrder, int fixGmt, const char* siteFormat);
// Aborts when a returned hit breaks the parser's contract: a URL that is
// present and not "-", a time that is neither 0 nor -1, and no text longer
// than 243 characters.
void CheckHit(const tw::HitRecord& hit);
// Feeds data line by line (split at LF) through the source's parser.
void FeedLines(tw::LogSource* source, const uint8_t* data, size_t size);
// Writes data to an anonymous in-memory file and reads it through the block
// reader and the parser of source, as a log file is read. Returns false when the
// in-memory file could not be made.
bool ParseAsFile(tw::LogSource* source, const uint8_t* data, size_t size);
// One gzip member holding data, deflated at the given zlib level (1-9);
// empty when zlib fails.
std::string GzipMember(const void* data, size_t size, int level);

}  // namespace fuzz
