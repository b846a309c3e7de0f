// The strict reading of command-line words: a shell user who types a word
// the program does not know is told so, instead of getting a report of
// something else (a CGI form keeps ignoring what it does not know).
#pragma once

#include <cstddef>

namespace tw {

// 1 when word is a name=value word that the command line may give, with a
// number where the name takes one; otherwise 0 with why (cut to size) saying
// what is wrong, control characters of the word written as "?".
int CheckShellWord(const char* word, char* why, size_t size);

}  // namespace tw
