// Splitting a stream of bytes into lines: the one rule shared by the log
// reader, the configuration file and the passwords file.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tw {

constexpr size_t kBlockSize = 8192;

// A block of input in hand; data[pos..end) is not yet taken.
struct BlockBuf {
    unsigned char data[kBlockSize];
    size_t pos;
    size_t end;
};

// How a reader cuts its input into lines. Every byte is line data, NUL and
// 0xFF included; readers that treat a line as a C string see it end at a NUL.
struct LineRules {
    size_t maxLen;   // characters kept of a line; the buffer holds maxLen + 1
    int crEndsLine;  // a CR ends a line as an LF does
    int skipBreaks;  // breaks before a line are skipped: no empty lines
    int keepBreak;   // the LF that ends a line stays in its text
    int dropRest;    // the rest of a longer line is dropped up to and
                     // including its break; else it comes as the next line
};

// The logs and the configuration file: CR, LF or both end a line, empty
// lines are skipped, a line is cut at 1535 characters and the rest dropped.
extern const LineRules kTextLineRules;
// The longest log line read whole: 1 MiB.
constexpr size_t kMaxLogLineLen = size_t{1} << 20;
// The logs' block reader: as kTextLineRules, but a line of up to
// kMaxLogLineLen characters is read whole and a longer one is dropped whole
// (the cut ends in phase 2).
extern const LineRules kLogLineRules;
// The passwords file, read in pieces: only an LF ends a line and stays in
// the piece; a longer line comes in pieces of at most 243 characters.
extern const LineRules kPieceLineRules;

// Where a line stands between two blocks.
struct LineCut {
    size_t len;  // characters stored so far
    int phase;   // 0 before the line, 1 in it, 2 dropping its rest
};

// Takes bytes of the block into text[cut->len..] under the rules. Returns 1
// when the line is complete (the block's position is after its break), 0
// when the block ran out first: refill it and call again, or, at the end of
// the data, take the line as it stands. text is not terminated here.
int SplitLine(const LineRules* rules, BlockBuf* block, char* text, LineCut* cut);
// SplitLineInto's answer when text is full (it holds room characters) and
// the line goes on within the rules' maxLen: grow text and call again.
constexpr int kLineNeedsRoom = 2;
// SplitLine into a text that holds room characters (room <= maxLen; no
// terminator counted), so that a reader can grow it to the longest line.
int SplitLineInto(const LineRules* rules, BlockBuf* block, char* text, size_t room, LineCut* cut);

// A line reader over a plain file, with a block of its own.
struct FileLineReader {
    FILE* file;
    BlockBuf block;
};

void FileLineReaderStart(FileLineReader* reader, FILE* file);
// Next line of the file under the rules into text (which holds
// rules->maxLen + 1 bytes), terminated; returns its length, 0 at the end of
// the data.
size_t ReadFileLine(FileLineReader* reader, const LineRules* rules, char* text);

}  // namespace tw
