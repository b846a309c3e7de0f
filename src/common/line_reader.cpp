// The line splitter: a resumable walk over blocks of input, so that each
// reader keeps its own way of filling a block (plain reads, decompression,
// one byte at a time).
#include "common/line_reader.h"

#include <cstring>

#include "common/request.h"

namespace tw {

const LineRules kTextLineRules = {kLineSize - 1, 1, 1, 0, 1};
const LineRules kLogLineRules = {kMaxLogLineLen, 1, 1, 0, 1};
const LineRules kPieceLineRules = {kFieldSize - 1, 0, 0, 1, 0};

static int IsBreak(const LineRules* rules, unsigned char c) {
    return c == '\n' || (rules->crEndsLine && c == '\r');
}

int SplitLine(const LineRules* rules, BlockBuf* block, char* text, LineCut* cut) {
    return SplitLineInto(rules, block, text, rules->maxLen, cut);
}

int SplitLineInto(const LineRules* rules, BlockBuf* block, char* text, size_t room, LineCut* cut) {
    while (block->pos < block->end) {
        const unsigned char* p = block->data + block->pos;
        size_t avail = block->end - block->pos;
        if (cut->phase == 0) {
            if (rules->skipBreaks && IsBreak(rules, *p)) {
                block->pos++;
                continue;
            }
            cut->phase = 1;
        }
        if (cut->phase == 2) {
            unsigned char c = *p;
            block->pos++;
            if (IsBreak(rules, c)) return 1;
            continue;
        }
        if (cut->len == room && room < rules->maxLen) return kLineNeedsRoom;
        if (cut->len == rules->maxLen) {
            // At the limit: a break right here still ends this line;
            // anything else is the rest of a longer line.
            if (!rules->dropRest) return 1;
            block->pos++;
            if (IsBreak(rules, *p)) return 1;
            cut->phase = 2;
            continue;
        }
        // Most lines end well inside the block: find the break at once.
        const void* lf = memchr(p, '\n', avail);
        size_t n = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - p) : avail;
        if (rules->crEndsLine) {
            const void* cr = memchr(p, '\r', n);
            if (cr) n = static_cast<size_t>(static_cast<const unsigned char*>(cr) - p);
        }
        size_t left = room - cut->len;
        if (n >= left) {
            memcpy(text + cut->len, p, left);
            cut->len += left;
            block->pos += left;
            continue;
        }
        memcpy(text + cut->len, p, n);
        cut->len += n;
        block->pos += n;
        if (n < avail) {
            // The break that ends the line.
            if (rules->keepBreak && p[n] == '\n') text[cut->len++] = '\n';
            block->pos++;
            return 1;
        }
    }
    return 0;
}

void FileLineReaderStart(FileLineReader* reader, FILE* file) {
    reader->file = file;
    reader->block.pos = 0;
    reader->block.end = 0;
}

size_t ReadFileLine(FileLineReader* reader, const LineRules* rules, char* text) {
    LineCut cut = {0, 0};
    BlockBuf* block = &reader->block;
    while (!SplitLine(rules, block, text, &cut)) {
        block->pos = 0;
        block->end =
            reader->file != nullptr ? fread(block->data, 1, sizeof block->data, reader->file) : 0;
        if (block->end == 0) break;
    }
    text[cut.len] = '\0';
    return cut.len;
}

}  // namespace tw
