// The log reader record: a file, its line and a parser.
#include "logsource/log_reader.h"

#include <cstring>

namespace tw {

void LogReaderReset(LogReader* reader, const ReaderSettings* settings) {
    LogFileReset(&reader->file);
    LogLineReset(&reader->line);
    HitParserReset(&reader->parser, settings);
}

void LogReaderTakeLine(LogReader* reader, const char* line, size_t len) {
    LogLineTake(&reader->line, line, len);
}

int LogReaderNextHit(LogReader* reader, HitRecord* hit) {
    // ParseHitLine clears the hit itself; only the end of the log is
    // left to clear here.
    for (;;) {
        if (LogFileReadLine(&reader->file, &reader->line) == 0) {
            ClearHit(hit);
            return 0;
        }
        if (ParseHitLine(&reader->parser, reader->line.text, hit)) return 1;
    }
}

int LogReaderFeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit) {
    ClearHit(hit);
    if (len > kMaxLogLineLen) return 0;
    LogReaderTakeLine(reader, line, len);
    if (reader->line.len == 0) return 0;
    return ParseHitLine(&reader->parser, reader->line.text, hit);
}

}  // namespace tw
