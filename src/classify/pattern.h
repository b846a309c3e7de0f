// Wildcard matching of URLs: shell-style '?', '*', sets and backslash
// escapes, extended by alternation groups such as "(one|two)".
#pragma once

namespace tw {

// Case-sensitive match of the whole text. 0 when it matches, 1 when not
// (the order of a string comparison). A pattern of exactly "*" gives 0 at
// once. Null counts as empty. A pattern longer than 256 characters is
// refused and matches nothing (the find path's field holds 243). Time is
// linear in the text's length once the pattern is compiled.
int WildcardMatch(const char* pattern, const char* text);

// As WildcardMatch, ignoring ASCII case in text and pattern alike (sets and
// ranges included). Neither string is changed; nothing is allocated.
int WildcardMatchIgnoringCase(const char* pattern, const char* text);

// The matcher behind both: 1 the text matches, 0 it does not match here,
// -1 it cannot match here or at any later position, or the pattern is broken
// (a ')' or '|' outside any group) or longer than 256 characters. Starts
// with no group open.
int DoMatch(const char* text, const char* pattern);

// Module reset: forgets the compiled pattern and its automaton.
void PatternReset();

}  // namespace tw
