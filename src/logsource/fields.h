// Splitting a log line into fields in place: the space, tab and comma
// splitters of the format strings.
#pragma once

#include "common/request.h"

namespace tw {

// The cursor of one walk over a line. Splitting writes terminators into the
// line; a field is valid from validStart for validLen characters.
// fieldStart stands apart from the line's bounds: it is stored for every
// field just before the next split loads it, and a split that loaded it
// together with lineEnd in one wide load would wait for that store.
struct FieldCursor {
    char* fieldStart;  // where the next split begins
    char* validStart;
    char* validEnd;
    int validLen;
    char* nextFieldStart;  // where the field after this one begins
    char* lineStart;
    char* lineEnd;
};

// Starts a walk over the terminated line at line + start (at most its end).
void StartFields(FieldCursor* cursor, char* line, int start);
// Moves the cursor to the field after the one just split.
inline void NextField(FieldCursor* cursor) {
    cursor->fieldStart = cursor->nextFieldStart;
}

// Splits the field at fieldStart with the splitter of sep: 'T' tab, 'C'
// comma followed by a space, anything else the space splitter (where a
// field opened by '"', '\'' or '[' runs to its mate). An empty field at the
// end of the line has validLen 0.
void SplitField(FieldCursor* cursor, char sep);
// Cuts the field just split to 243 characters. Inline: it runs for every
// field of every line, and a call cost more than the test.
inline void CutField(FieldCursor* cursor) {
    constexpr int kMaxFieldLen = kFieldSize - 1;
    if (cursor->validLen > kMaxFieldLen) {
        cursor->validStart[kMaxFieldLen] = '\0';
        cursor->validEnd = cursor->validStart + kMaxFieldLen;
        cursor->validLen = kMaxFieldLen;
    }
}
// A full request line "METHOD URL PROTOCOL" of any length becomes its URL;
// a field without a space stays whole. The URL is not cut here.
void TrimFullRequest(FieldCursor* cursor);

}  // namespace tw
