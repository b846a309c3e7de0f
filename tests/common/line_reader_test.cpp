// The shared line splitter under the rules of its three readers.
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tw {
namespace {

// Every line of bytes under rules, fed through blocks of blockSize bytes.
std::vector<std::string> Split(const LineRules* rules, const std::string& bytes, size_t blockSize) {
    std::vector<std::string> lines;
    std::vector<char> text(rules->maxLen + 1);
    BlockBuf block;
    // An empty block makes the first SplitLine call ask for bytes.
    block.pos = block.end = 0;
    size_t at = 0;
    for (;;) {
        // The cut is reset once per line, not per refill: together with text it carries a partly
        // read line from one block to the next.
        LineCut cut = {0, 0};
        bool atEnd = false;
        while (!SplitLine(rules, &block, text.data(), &cut)) {
            size_t n = std::min(blockSize, bytes.size() - at);
            if (n == 0) {
                atEnd = true;
                break;
            }
            // SplitLine returns false only once the block is used up, so overwriting it loses
            // nothing. blockSize must not exceed the size of block.data.
            memcpy(block.data, bytes.data() + at, n);
            at += n;
            block.pos = 0;
            block.end = n;
        }
        // At the end of the input an empty cut is no line, but text without a line end, such as
        // the final "d" of the first case, still counts as one.
        if (cut.len == 0 && atEnd) break;
        lines.emplace_back(text.data(), cut.len);
        if (atEnd) break;
    }
    return lines;
}

// Text lines skip empty lines and drop what exceeds 1535 bytes. Pieces keep both: 242 bytes and
// their LF fill one piece of 243, while 243 bytes push the LF into a piece of its own.
TEST(LineReaderTest, RulesOfTheThreeReaders) {
    const std::string x1535(1535, 'x');
    const std::string p243(243, 'p');
    struct Case {
        const char* label;
        const LineRules* rules;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"text: CR, LF and CR LF end lines",
         &kTextLineRules,
         "a\r\nb\rc\n\n\nd",
         {"a", "b", "c", "d"}},
        {"text: NUL is line data",
         &kTextLineRules,
         std::string("a\0b\n", 4),
         {std::string("a\0b", 3)}},
        {"text: 1535 fits", &kTextLineRules, x1535 + "\r\nn", {x1535, "n"}},
        {"text: the rest is dropped", &kTextLineRules, x1535 + "yyyy\rz\n", {x1535, "z"}},
        {"pieces: only LF ends, and stays", &kPieceLineRules, "a\rb\n\nc", {"a\rb\n", "\n", "c"}},
        {"pieces: 242 and its LF",
         &kPieceLineRules,
         std::string(242, 'p') + "\nq",
         {std::string(242, 'p') + "\n", "q"}},
        {"pieces: a longer line continues", &kPieceLineRules, p243 + "joe:x\n", {p243, "joe:x\n"}},
        {"pieces: 243 then its LF", &kPieceLineRules, p243 + "\nq", {p243, "\n", "q"}},
    };
    for (const Case& c : cases) {
        // Blocks of one byte put a boundary at every position, also between CR and LF, and the
        // lines must not depend on where blocks end.
        for (size_t blockSize : {size_t{1}, size_t{7}, kBlockSize}) {
            EXPECT_EQ(Split(c.rules, c.bytes, blockSize), c.lines)
                << c.label << " (blocks of " << blockSize << ")";
        }
    }
}

}  // namespace
}  // namespace tw
