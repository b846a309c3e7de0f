// The find-pattern matcher as it was before it ran in linear time, kept as
// the reference for tests and the benchmark; see pattern_reference.cpp.
#pragma once

namespace tw {

// As WildcardMatch in classify/pattern.h: 0 a match, 1 none.
int ReferenceWildcardMatch(const char* pattern, const char* text);
// As WildcardMatchIgnoringCase.
int ReferenceWildcardMatchIgnoringCase(const char* pattern, const char* text);
// As DoMatch: 1 a match, 0 none here, -1 none here or later, or broken.
int ReferenceDoMatch(const char* text, const char* pattern);
// Clears the reference's memo.
void ReferencePatternReset();

}  // namespace tw
