// The lines of the shipped lists (robots, agent rules): fields apart by
// '|', comments and blank lines skipped.
#pragma once

#include <cstdio>

namespace tw {

// A line has at most kListFileFields fields of kListFieldSize bytes
// (terminator counted); longer fields are cut, further fields dropped.
constexpr int kListFileFields = 5;
constexpr int kListFieldSize = 64;

// Reads the next line that is neither blank nor begins with '#' into
// fields, each trimmed of blanks at both ends; fields the line lacks are
// empty. Lines are cut at 1535 characters. Returns 0 at the end of file.
int ReadListFileLine(FILE* file, char (&fields)[kListFileFields][kListFieldSize]);

// ASCII letters of text to lower case, in place.
void LowerAscii(char* text);

}  // namespace tw
