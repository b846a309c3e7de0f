// A knob of the pattern matcher that only tests turn.
#pragma once

#include <cstddef>

namespace tw {

// Caps the automaton's states at cap (1 .. the built-in cap; 0 restores
// it) and forgets the states built so far, so that a test can make the
// cache fill and flush on short texts. PatternReset restores the cap.
void SetPatternStateCapForTests(size_t cap);

}  // namespace tw
