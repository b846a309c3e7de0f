// The log reader record: a file, its line and a parser.
#include "logsource/log_reader.h"

#include <cstring>

namespace tw {

void LogReaderReset(LogReader* reader, const ReaderSettings* settings) {
    LogFileReset(&reader->file);
    reader->line.text[0] = '\0';
    reader->line.len = 0;
    HitParserReset(&reader->parser, settings);
}

void LogReaderTakeLine(LogReader* reader, const char* line, size_t len) {
    LineBuf* buf = &reader->line;
    if (len > static_cast<size_t>(kLineSize - 1)) len = kLineSize - 1;
    memcpy(buf->text, line, len);
    buf->text[len] = '\0';
    buf->len = static_cast<int>(len);
}

int LogReaderNextHit(LogReader* reader, HitRecord* hit) {
    for (;;) {
        ClearHit(hit);
        if (LogFileReadLine(&reader->file, &reader->line) == 0) return 0;
        if (ParseHitLine(&reader->parser, reader->line.text, hit)) return 1;
    }
}

int LogReaderFeedLine(LogReader* reader, const char* line, size_t len, HitRecord* hit) {
    ClearHit(hit);
    LogReaderTakeLine(reader, line, len);
    if (reader->line.len == 0) return 0;
    return ParseHitLine(&reader->parser, reader->line.text, hit);
}

}  // namespace tw
