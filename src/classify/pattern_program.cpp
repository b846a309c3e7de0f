// Compiling a find pattern into steps and moving a column of match results
// back by one text character; the automaton in pattern.cpp caches the moves.
//
// The steps are read from the pattern with the same lexical rules the
// recursive matcher used (a set runs to the pattern's end without ']',
// a group's end is found by counting parentheses, escapes and sets
// included), so every odd corner gives the result it always gave.
#include "classify/pattern_program.h"

#include <cassert>
#include <cstring>

namespace tw {

static void DescribeStep(PatternProgram* program, size_t p, size_t* altUsed);
static void DescribeGroup(PatternProgram* program, size_t p, size_t* altUsed);
static size_t LeadingStepsEnd(const PatternProgram* program);
static void FindReachableCells(PatternProgram* program);
static void FillSetMembers(PatternProgram* program);
static void SplitByteClasses(PatternProgram* program);
static void FillColumn(const PatternProgram* program, const PatternColumn* next, int byte,
                       bool atEnd, PatternColumn* column);
static int CellResult(const PatternProgram* program, const PatternColumn* next, int byte,
                      bool atEnd, size_t cell, const int8_t* value);
static int InSet(const char** pp, signed char c, int fold);
static const char* PastGroupEnd(const char* p);
static const char* EndOfAlternative(const char* alt);

void CompilePattern(const char* pattern, int fold, PatternProgram* program) {
    size_t length = strlen(pattern);
    assert(length <= kMaxPatternLength);
    memcpy(program->pattern, pattern, length + 1);
    program->length = length;
    program->fold = fold;
    size_t altUsed = 0;
    for (size_t p = 0; p <= length; p++) DescribeStep(program, p, &altUsed);
    program->start = LeadingStepsEnd(program);
    const PatternStep* first = &program->steps[program->start];
    program->restMatchesAll = first->kind == PatternStepKind::kStar &&
                              program->steps[first->next].kind == PatternStepKind::kEnd;
    FindReachableCells(program);
    FillSetMembers(program);
    SplitByteClasses(program);
}

void EndColumn(const PatternProgram* program, PatternColumn* column) {
    // Nothing reads the column after the text's end; an empty one stands in.
    static const PatternColumn kNoColumn = {};
    FillColumn(program, &kNoColumn, 0, true, column);
}

void StepColumn(const PatternProgram* program, const PatternColumn* next, size_t byteClassIndex,
                PatternColumn* column) {
    FillColumn(program, next, program->classByte[byteClassIndex], false, column);
}

static inline size_t CellOf(size_t position, size_t inGroup) {
    return position * 2 + inGroup;
}

static inline int8_t CellValue(const PatternColumn* column, size_t cell) {
    uint64_t bit = uint64_t{1} << (cell % 64);
    if ((column->matches[cell / 64] & bit) != 0) return 1;
    if ((column->aborts[cell / 64] & bit) != 0) return -1;
    return 0;
}

int ColumnResult(const PatternProgram* program, const PatternColumn* column) {
    return CellValue(column, CellOf(program->start, 0));
}

// ASCII only: the program sets no locale.
static inline int Fold(int c, int fold) {
    return (fold && c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

static inline bool IsCharacterStep(PatternStepKind kind) {
    return kind == PatternStepKind::kAnyChar || kind == PatternStepKind::kLiteral ||
           kind == PatternStepKind::kSet;
}

static inline bool HasBit(const uint64_t* bits, size_t index) {
    return (bits[index / 64] >> (index % 64) & 1) != 0;
}

static inline void SetBit(uint64_t* bits, size_t index) {
    bits[index / 64] |= uint64_t{1} << (index % 64);
}

// Whether the Literal or Set step at p takes the text byte.
static bool StepTakes(const PatternProgram* program, size_t p, int byte) {
    const PatternStep* step = &program->steps[p];
    if (step->kind == PatternStepKind::kSet) {
        return HasBit(program->setMembers[p], static_cast<size_t>(byte));
    }
    return Fold(static_cast<char>(byte), program->fold) == step->literal;
}

long MatchLeadingSteps(const PatternProgram* program, const char* text, int* refused) {
    long taken = 0;
    for (size_t p = 0; p != program->start; p = program->steps[p].next) {
        const char c = text[taken];
        if (c == '\0') {
            *refused = -1;
            return -1;
        }
        if (program->steps[p].kind != PatternStepKind::kAnyChar &&
            !StepTakes(program, p, static_cast<unsigned char>(c))) {
            *refused = 0;
            return -1;
        }
        taken++;
    }
    return taken;
}

static void DescribeStep(PatternProgram* program, size_t p, size_t* altUsed) {
    const char* pattern = program->pattern;
    const char* at = pattern + p;
    PatternStep* step = &program->steps[p];
    *step = PatternStep{};
    step->next = static_cast<uint16_t>(p + 1);
    switch (*at) {
        case '\0':
            step->kind = PatternStepKind::kEnd;
            step->next = static_cast<uint16_t>(p);
            break;
        case ')':
        case '|':
            step->kind = PatternStepKind::kGroupEnd;
            step->next = static_cast<uint16_t>(PastGroupEnd(at) - pattern);
            break;
        case '?':
            step->kind = PatternStepKind::kAnyChar;
            break;
        case '*': {
            const char* q = at;
            while (*q == '*') q++;
            step->kind = PatternStepKind::kStar;
            step->next = static_cast<uint16_t>(q - pattern);
            break;
        }
        case '[': {
            // Where a set ends does not depend on the character tested.
            const char* q = at + 1;
            InSet(&q, 0, program->fold);
            step->kind = PatternStepKind::kSet;
            step->next = static_cast<uint16_t>(q - pattern);
            break;
        }
        case '\\':
            if (at[1] == '\0') {
                step->kind = PatternStepKind::kEscapeAtEnd;
            } else {
                step->kind = PatternStepKind::kLiteral;
                step->literal = Fold(at[1], program->fold);
                step->next = static_cast<uint16_t>(p + 2);
            }
            break;
        case '(':
            DescribeGroup(program, p, altUsed);
            break;
        default:
            step->kind = PatternStepKind::kLiteral;
            step->literal = Fold(*at, program->fold);
            break;
    }
}

// The alternatives of the group at p as the recursive match tried them.
// Each '|' separates alternatives of one group only, so all the groups'
// alternatives together number at most the pattern's length.
static void DescribeGroup(PatternProgram* program, size_t p, size_t* altUsed) {
    const char* pattern = program->pattern;
    PatternStep* step = &program->steps[p];
    step->kind = PatternStepKind::kOpen;
    step->firstAlt = static_cast<uint16_t>(*altUsed);
    const char* alt = pattern + p + 1;
    for (;;) {
        assert(*altUsed <= kMaxPatternLength);
        program->alternatives[(*altUsed)++] = static_cast<uint16_t>(alt - pattern);
        const char* end = EndOfAlternative(alt);
        if (*end != '|') {
            step->groupMisses = static_cast<int8_t>(*end == '\0' ? -1 : 0);
            break;
        }
        alt = end + 1;
    }
    step->altCount = static_cast<uint16_t>(*altUsed - step->firstAlt);
}

// The first position after the character steps that open the pattern.
static size_t LeadingStepsEnd(const PatternProgram* program) {
    size_t p = 0;
    while (IsCharacterStep(program->steps[p].kind)) p = program->steps[p].next;
    return p;
}

// Marks the cells a match from the start can reach, and the cells whose
// results a column must keep for the column before it: the cell after a
// character step and a star's own cell. Lists the reached cells in falling
// position: every cell a column's cell reads at the same text position lies
// later in the pattern.
static void FindReachableCells(PatternProgram* program) {
    uint64_t reached[kCellWords] = {};
    uint16_t stack[kPatternCells];
    size_t depth = 0;
    memset(program->kept, 0, sizeof program->kept);
    auto visit = [&](size_t cell) {
        if (HasBit(reached, cell)) return;
        SetBit(reached, cell);
        stack[depth++] = static_cast<uint16_t>(cell);
    };
    visit(CellOf(program->start, 0));
    SetBit(program->kept, CellOf(program->start, 0));
    while (depth > 0) {
        size_t cell = stack[--depth];
        size_t inGroup = cell % 2;
        const PatternStep* step = &program->steps[cell / 2];
        switch (step->kind) {
            case PatternStepKind::kEnd:
            case PatternStepKind::kEscapeAtEnd:
                break;
            case PatternStepKind::kGroupEnd:
                if (inGroup) visit(CellOf(step->next, 1));
                break;
            case PatternStepKind::kAnyChar:
            case PatternStepKind::kLiteral:
            case PatternStepKind::kSet:
                visit(CellOf(step->next, inGroup));
                SetBit(program->kept, CellOf(step->next, inGroup));
                break;
            case PatternStepKind::kStar:
                visit(CellOf(step->next, inGroup));
                SetBit(program->kept, cell);
                break;
            case PatternStepKind::kOpen:
                for (size_t i = 0; i < step->altCount; i++) {
                    visit(CellOf(program->alternatives[step->firstAlt + i], 1));
                }
                break;
        }
    }
    program->cellCount = 0;
    for (size_t cell = CellOf(program->length, 1) + 1; cell-- > 0;) {
        if (HasBit(reached, cell))
            program->cellOrder[program->cellCount++] = static_cast<uint16_t>(cell);
    }
}

// The bytes each set takes, from the set's own test of each byte.
static void FillSetMembers(PatternProgram* program) {
    for (size_t p = 0; p <= program->length; p++) {
        if (program->steps[p].kind != PatternStepKind::kSet) continue;
        uint64_t* members = program->setMembers[p];
        memset(members, 0, sizeof program->setMembers[p]);
        for (int byte = 0; byte < 256; byte++) {
            const char* q = program->pattern + p + 1;
            if (InSet(&q, static_cast<signed char>(byte), program->fold)) {
                SetBit(members, static_cast<size_t>(byte));
            }
        }
    }
}

// Refines one class of all bytes by each reached character step's test, so
// that bytes of a class give the same column everywhere.
static void SplitByteClasses(PatternProgram* program) {
    memset(program->byteClass, 0, sizeof program->byteClass);
    size_t count = 1;
    for (size_t i = 0; i < program->cellCount; i++) {
        size_t p = program->cellOrder[i] / 2;
        PatternStepKind kind = program->steps[p].kind;
        if (kind != PatternStepKind::kLiteral && kind != PatternStepKind::kSet) continue;
        int16_t renumbered[256][2];
        memset(renumbered, -1, sizeof renumbered);
        size_t split = 0;
        for (int byte = 0; byte < 256; byte++) {
            int16_t* slot = &renumbered[program->byteClass[byte]][StepTakes(program, p, byte)];
            if (*slot < 0) *slot = static_cast<int16_t>(split++);
            program->byteClass[byte] = static_cast<uint8_t>(*slot);
        }
        count = split;
    }
    program->classCount = count;
    for (int byte = 255; byte >= 0; byte--) {
        program->classByte[program->byteClass[byte]] = static_cast<uint8_t>(byte);
    }
}

// Every reached cell in falling position; then the kept ones packed.
static void FillColumn(const PatternProgram* program, const PatternColumn* next, int byte,
                       bool atEnd, PatternColumn* column) {
    int8_t value[kPatternCells];  // a reached cell is written before it is read
    memset(column, 0, sizeof *column);
    for (size_t i = 0; i < program->cellCount; i++) {
        size_t cell = program->cellOrder[i];
        value[cell] = static_cast<int8_t>(CellResult(program, next, byte, atEnd, cell, value));
        if (!HasBit(program->kept, cell)) continue;
        if (value[cell] == 1) SetBit(column->matches, cell);
        if (value[cell] == -1) SetBit(column->aborts, cell);
    }
}

// One cell: the recursive match's result from this pattern position at
// this text position, from the results of later cells (value) and of the
// next text position (next).
static int CellResult(const PatternProgram* program, const PatternColumn* next, int byte,
                      bool atEnd, size_t cell, const int8_t* value) {
    const size_t inGroup = cell % 2;
    const PatternStep* step = &program->steps[cell / 2];
    const size_t after = CellOf(step->next, inGroup);
    switch (step->kind) {
        case PatternStepKind::kEnd:
            return atEnd ? 1 : 0;
        case PatternStepKind::kGroupEnd:
            // Outside any group a ')' or '|' breaks the pattern.
            return inGroup ? value[CellOf(step->next, 1)] : -1;
        case PatternStepKind::kStar:
            if (program->steps[step->next].kind == PatternStepKind::kEnd) return 1;
            if (value[after] != 0) return value[after];
            return atEnd ? -1 : CellValue(next, cell);
        case PatternStepKind::kOpen:
            for (size_t i = 0; i < step->altCount; i++) {
                if (value[CellOf(program->alternatives[step->firstAlt + i], 1)] == 1) return 1;
            }
            return step->groupMisses;
        default:
            break;
    }
    // A step that needs a character cannot match here or later.
    if (atEnd) return -1;
    if (step->kind == PatternStepKind::kEscapeAtEnd) return 0;
    if (step->kind != PatternStepKind::kAnyChar && !StepTakes(program, cell / 2, byte)) return 0;
    return CellValue(next, after);
}

// Tests the text character c against the set that starts after '[' at *pp
// (its '^' not yet skipped) and moves *pp past the closing ']', or to the
// end of the pattern when there is none. Members and ranges compare as
// signed bytes.
static int InSet(const char** pp, signed char c, int fold) {
    const char* p = *pp;
    int negate = 0;
    if (*p == '^') {
        negate = 1;
        p++;
    }
    int matched = 0;
    int last = 0;
    int haveLast = 0;
    int fc = Fold(c, fold);
    if (*p == ']' || *p == '-') {
        if (Fold(static_cast<signed char>(*p), fold) == fc) matched = 1;
        last = Fold(static_cast<signed char>(*p), fold);
        haveLast = 1;
        p++;
    }
    while (*p != '\0' && *p != ']') {
        if (*p == '-' && haveLast && p[1] != ']' && p[1] != '\0') {
            int hi = Fold(static_cast<signed char>(p[1]), fold);
            if (fc >= last && fc <= hi) matched = 1;
            last = hi;
            p += 2;
        } else {
            int m = Fold(static_cast<signed char>(*p), fold);
            if (m == fc) matched = 1;
            last = m;
            haveLast = 1;
            p++;
        }
    }
    if (*p == ']') p++;
    *pp = p;
    return matched != negate;
}

// Moves p, which stands just after a '|' of the group being left, past the
// rest of that group: '(' counts up and ')' down from a depth of 1.
static const char* SkipRestOfGroup(const char* p) {
    int depth = 1;
    while (*p != '\0') {
        if (*p == '(') {
            depth++;
        } else if (*p == ')') {
            if (--depth == 0) return p + 1;
        }
        p++;
    }
    return p;
}

// The characters of a group's end that the matching stands at: the ')'
// that closes it, or a '|' after which the other alternatives are skipped,
// with those of every enclosing group that ends there too. Returns where
// the pattern goes on.
static const char* PastGroupEnd(const char* p) {
    while (*p == ')') p++;
    while (*p == '|') {
        p = SkipRestOfGroup(p + 1);
        while (*p == ')') p++;
    }
    return p;
}

// The '|' or ')' that ends the alternative beginning at alt, at the
// alternative's own depth; the pattern's end when nothing ends it.
static const char* EndOfAlternative(const char* alt) {
    const char* q = alt;
    int depth = 1;
    while (*q != '\0') {
        if (*q == '(') {
            depth++;
        } else if (*q == ')') {
            if (--depth == 0) break;
        } else if (*q == '|' && depth == 1) {
            break;
        }
        q++;
    }
    return q;
}

}  // namespace tw
