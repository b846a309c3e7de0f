// Wildcard matching of URLs for the find restriction.
//
// The find path is the same for every hit of a run, so it is compiled once
// (pattern_program.h). The characters that open it are compared forwards,
// so that a URL failing "/docs/" costs no more than those few characters,
// and a pattern left with only a '*' is decided there. The rest is matched
// by an automaton built lazily as texts need it: a state is the column of match results at one text
// position, and the text is read from its end, one table look-up per character. The states live in
// a fixed cache; when it is full it is flushed and rebuilt from the state in hand, so memory stays
// bounded and the work stays linear in the text times the pattern even for a pattern whose
// automaton would be huge. The recursive matcher this replaced retried every split of the text in
// every group: "/(*a|*a)" thirty times then "b" took most of two seconds per URL.
#include "classify/pattern.h"

#include <cstdint>
#include <cstring>

#include "classify/pattern_for_tests.h"
#include "classify/pattern_program.h"
#include "common/request.h"

namespace tw {

static_assert(kFieldSize - 1 <= kMaxPatternLength, "every find path must compile");

constexpr size_t kMaxStates = 2048;
constexpr size_t kHashSlots = 2 * kMaxStates;  // a power of two, at most half full
constexpr uint16_t kNoState = 0xffff;
static_assert(kMaxStates < kNoState, "state numbers fit 16 bits");

struct StateSlot {
    uint32_t generation;  // the slot is used when it equals the automaton's
    uint16_t state;
};

struct PatternAutomaton {
    PatternProgram program;
    int compiled;             // program holds the pattern of the last call
    size_t stateCapForTests;  // 0: kMaxStates
    size_t stateCount;
    uint16_t startState;  // the column at the text's end, or kNoState
    uint32_t generation;
    PatternColumn columns[kMaxStates];
    uint16_t transitions[kMaxStates * 256];  // a row of classCount per state
    StateSlot slots[kHashSlots];
};

// Process-wide, as the memo before it was: the compiled find path and its
// states serve every hit of the run, and only one thread ever matches (a
// pattern find keeps the reading on one thread, CanReadInParallel). About
// 1.4 MiB, fixed. PatternReset forgets it.
static PatternAutomaton mAutomaton;

static int Match(const char* text, const char* pattern, int fold);
static bool PrepareProgram(PatternAutomaton* automaton, const char* pattern, int fold);
static void ForgetStates(PatternAutomaton* automaton);
static uint16_t StartState(PatternAutomaton* automaton);
static uint16_t AddTransition(PatternAutomaton* automaton, uint16_t state, size_t byteClass);
static uint16_t StateOfColumn(PatternAutomaton* automaton, const PatternColumn* column);

int WildcardMatch(const char* pattern, const char* text) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    if (pattern[0] == '*' && pattern[1] == '\0') return 0;
    return Match(text, pattern, 0) == 1 ? 0 : 1;
}

int WildcardMatchIgnoringCase(const char* pattern, const char* text) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    if (pattern[0] == '\0') return text[0] == '\0' ? 0 : 1;
    if (pattern[0] == '*' && pattern[1] == '\0') return 0;
    return Match(text, pattern, 1) == 1 ? 0 : 1;
}

int DoMatch(const char* text, const char* pattern) {
    if (pattern == nullptr) pattern = "";
    if (text == nullptr) text = "";
    return Match(text, pattern, 0);
}

void PatternReset() {
    mAutomaton.compiled = 0;
    mAutomaton.stateCapForTests = 0;
    mAutomaton.stateCount = 0;
    mAutomaton.startState = kNoState;
    mAutomaton.generation = 0;
    memset(mAutomaton.slots, 0, sizeof mAutomaton.slots);
}

void SetPatternStateCapForTests(size_t cap) {
    mAutomaton.stateCapForTests = cap < kMaxStates ? cap : 0;
    ForgetStates(&mAutomaton);
}

static int Match(const char* text, const char* pattern, int fold) {
    PatternAutomaton* automaton = &mAutomaton;
    if (!PrepareProgram(automaton, pattern, fold)) return -1;
    const PatternProgram* program = &automaton->program;
    int refused = 0;
    long taken = MatchLeadingSteps(program, text, &refused);
    if (taken < 0) return refused;
    if (program->restMatchesAll) return 1;
    text += taken;
    const uint8_t* byteClass = program->byteClass;
    uint16_t state = StartState(automaton);
    for (size_t i = strlen(text); i > 0; i--) {
        size_t cls = byteClass[static_cast<unsigned char>(text[i - 1])];
        uint16_t next = automaton->transitions[size_t{state} * 256 + cls];
        state = next != kNoState ? next : AddTransition(automaton, state, cls);
    }
    return ColumnResult(program, &automaton->columns[state]);
}

// Compiles the pattern unless it is the one of the last call; false for a
// pattern too long to compile.
static bool PrepareProgram(PatternAutomaton* automaton, const char* pattern, int fold) {
    PatternProgram* program = &automaton->program;
    if (automaton->compiled && program->fold == fold && strcmp(program->pattern, pattern) == 0) {
        return true;
    }
    if (strnlen(pattern, kMaxPatternLength + 1) > kMaxPatternLength) return false;
    CompilePattern(pattern, fold, program);
    automaton->compiled = 1;
    ForgetStates(automaton);
    return true;
}

// Empties the cache; a new generation frees every slot at once.
static void ForgetStates(PatternAutomaton* automaton) {
    automaton->stateCount = 0;
    automaton->startState = kNoState;
    if (++automaton->generation == 0) {
        memset(automaton->slots, 0, sizeof automaton->slots);
        automaton->generation = 1;
    }
}

static uint16_t StartState(PatternAutomaton* automaton) {
    if (automaton->startState == kNoState) {
        PatternColumn column;
        EndColumn(&automaton->program, &column);
        automaton->startState = StateOfColumn(automaton, &column);
    }
    return automaton->startState;
}

static uint16_t AddTransition(PatternAutomaton* automaton, uint16_t state, size_t byteClass) {
    PatternColumn column;
    StepColumn(&automaton->program, &automaton->columns[state], byteClass, &column);
    uint32_t generation = automaton->generation;
    uint16_t next = StateOfColumn(automaton, &column);
    // A flush on the way took the old state's row with it.
    if (automaton->generation == generation) {
        automaton->transitions[size_t{state} * 256 + byteClass] = next;
    }
    return next;
}

static size_t HashColumn(const PatternColumn* column) {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (size_t i = 0; i < kCellWords; i++) {
        h = (h ^ column->matches[i]) * 0xff51afd7ed558ccdu;
        h = (h ^ column->aborts[i]) * 0xc4ceb9fe1a85ec53u;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

// The state holding column, added (after a flush when the cache is full)
// if there is none yet.
static uint16_t StateOfColumn(PatternAutomaton* automaton, const PatternColumn* column) {
    size_t cap = automaton->stateCapForTests != 0 ? automaton->stateCapForTests : kMaxStates;
    size_t slot = HashColumn(column) & (kHashSlots - 1);
    for (;; slot = (slot + 1) & (kHashSlots - 1)) {
        StateSlot* at = &automaton->slots[slot];
        if (at->generation != automaton->generation) break;
        if (memcmp(&automaton->columns[at->state], column, sizeof *column) == 0) return at->state;
    }
    if (automaton->stateCount == cap) {
        ForgetStates(automaton);
        slot = HashColumn(column) & (kHashSlots - 1);
    }
    uint16_t state = static_cast<uint16_t>(automaton->stateCount++);
    automaton->columns[state] = *column;
    uint16_t* row = &automaton->transitions[size_t{state} * 256];
    for (size_t i = 0; i < automaton->program.classCount; i++) row[i] = kNoState;
    automaton->slots[slot].generation = automaton->generation;
    automaton->slots[slot].state = state;
    return state;
}

}  // namespace tw
