// A find pattern compiled into one step per pattern position, and the move
// that gives the match results at one text position from those at the next.
//
// The matcher's result from a text position t, a pattern position p and
// whether a group is open (the count matters only as zero or not) depends on
// the results at t with later pattern positions and at t + 1. So the results
// of a whole text position, a column, follow from the next column and the
// character at t: reading the text from its end, a column is the state of a
// deterministic automaton, and each character costs one step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// The longest pattern that can be compiled. The find path's field holds
// 243 characters, so every find path fits.
constexpr size_t kMaxPatternLength = 256;
// A cell is a pattern position (0 .. length) times "inside a group".
constexpr size_t kPatternCells = 2 * (kMaxPatternLength + 1);
constexpr size_t kCellWords = (kPatternCells + 63) / 64;

enum class PatternStepKind : uint8_t {
    kEnd,          // the pattern's end
    kGroupEnd,     // ')' or '|': the group goes on after its end
    kAnyChar,      // '?'
    kStar,         // a run of '*'
    kSet,          // '[...]'
    kLiteral,      // a character, or one after '\'
    kEscapeAtEnd,  // a '\' that ends the pattern: matches no character
    kOpen,         // '(': each alternative in turn
};

struct PatternStep {
    PatternStepKind kind;
    int8_t groupMisses;  // Open: 0 when ')' closes it, -1 when it runs to the end
    uint16_t next;       // where the step goes on (past a Star's run of '*')
    uint16_t firstAlt;   // Open: its alternatives in PatternProgram::alternatives
    uint16_t altCount;
    int literal;  // Literal: the character, folded when the case is ignored
};

// The results of one column: a cell is 1 (a match), -1 (no match here or
// later, or a broken pattern) or 0. Only the cells the next move reads
// (PatternProgram::kept) are set; the others are 0.
struct PatternColumn {
    uint64_t matches[kCellWords];
    uint64_t aborts[kCellWords];
};

struct PatternProgram {
    char pattern[kMaxPatternLength + 1];
    size_t length;
    int fold;  // 1 when ASCII case is ignored
    // The character steps that open the pattern are walked forwards, so that
    // a text failing its first characters costs no more than those; the
    // automaton starts at start, the first position after them.
    size_t start;
    bool restMatchesAll;  // a run of '*' ends the pattern at start
    PatternStep steps[kMaxPatternLength + 1];
    uint16_t alternatives[kMaxPatternLength + 1];
    uint64_t setMembers[kMaxPatternLength + 1][4];  // Set: the text bytes it takes
    // Cells reachable from the start, in falling pattern position: the order
    // a column is computed in.
    uint16_t cellOrder[kPatternCells];
    size_t cellCount;
    uint64_t kept[kCellWords];  // cells a column keeps for the next move
    // Text bytes that no step tells apart share a class.
    uint8_t byteClass[256];
    uint8_t classByte[256];  // one byte of each class
    size_t classCount;
};

// Compiles pattern (at most kMaxPatternLength characters, asserted) with
// ASCII case folded when fold is 1. Fills every field of *program.
void CompilePattern(const char* pattern, int fold, PatternProgram* program);

// The column at the text's end.
void EndColumn(const PatternProgram* program, PatternColumn* column);

// The column before next for a text byte of class byteClassIndex.
void StepColumn(const PatternProgram* program, const PatternColumn* next, size_t byteClassIndex,
                PatternColumn* column);

// Walks the steps before program->start over text. Returns the number of
// characters they took, all of them, or -1 with *refused set to the match's
// result (0, or -1 when the text ended first) when a step refuses the text.
long MatchLeadingSteps(const PatternProgram* program, const char* text, int* refused);

// The result at program->start, outside any group: 1, 0 or -1.
int ColumnResult(const PatternProgram* program, const PatternColumn* column);

}  // namespace tw
