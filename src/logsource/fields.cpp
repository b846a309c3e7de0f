// The field splitters. A line is split where it lies: nothing is copied or
// allocated per line.
#include "logsource/fields.h"

#include <cstring>

#include "common/request.h"
#include "common/text.h"

namespace tw {

void StartFields(FieldCursor* cursor, char* line, int start) {
    cursor->lineStart = line;
    cursor->lineEnd = line + strlen(line);
    cursor->fieldStart = line + start;
    if (cursor->fieldStart > cursor->lineEnd) cursor->fieldStart = cursor->lineEnd;
    cursor->validStart = cursor->validEnd = cursor->nextFieldStart = line;
    cursor->validLen = 0;
}

static void EmptyFieldAt(FieldCursor* cursor, char* p) {
    cursor->validStart = cursor->validEnd = cursor->nextFieldStart = p;
    cursor->validLen = 0;
}

static void EndField(FieldCursor* cursor, char* text, char* end) {
    cursor->validStart = text;
    cursor->validEnd = end;
    cursor->validLen = static_cast<int>(end - text);
}

// 1 when the quote at q is written as \" inside a quoted field that starts
// at text: an odd run of backslashes stands before it.
static int IsEscapedQuote(const char* text, const char* q) {
    const char* p = q;
    while (p > text && p[-1] == '\\') p--;
    return ((q - p) & 1) != 0;
}

// A quoted field as servers that escape write it: \" is a quote and \\ a
// backslash; any other backslash (\x22 and the like) stays as written.
// Only a field with a backslash before one of its quotes is read so: the
// look for a backslash in every field cost a tenth of the parse.
// Moves the text in place and terminates it; returns its new end.
static char* UnescapeQuoted(char* text, char* end) {
    char* in = static_cast<char*>(memchr(text, '\\', static_cast<size_t>(end - text)));
    if (in == nullptr) return end;
    char* out = in;
    while (in < end) {
        if (in[0] == '\\' && in + 1 < end && (in[1] == '"' || in[1] == '\\')) in++;
        *out++ = *in++;
    }
    *out = '\0';
    return out;
}

// Spaces separate; a field opened by '"', '\'' or '[' runs to its closing
// mate. A closing character between an odd number of double quotes does not
// close, so quoted spaces inside brackets and plain fields are kept. In a
// quoted field \" does not close (see UnescapeQuoted); a bare quote does,
// as servers that do not escape write one.
static void ParseField(FieldCursor* cursor) {
    char* p = cursor->fieldStart;
    char* end = cursor->lineEnd;
    if (p >= end) {
        EmptyFieldAt(cursor, end);
        return;
    }
    char close = ' ';
    char* text = p;
    if (*p == '"') {
        close = '"';
        text = p + 1;
    } else if (*p == '\'') {
        close = '\'';
        text = p + 1;
    } else if (*p == '[') {
        close = ']';
        text = p + 1;
    }
    char* lo = cursor->lineStart;
    char* q = text;
    int escaped = 0;  // a backslash before a quote: the field is unescaped
    for (;;) {
        q = const_cast<char*>(FindEitherByte(lo, q, end, close, '"'));
        if (q < end && close == '"' && q[-1] == '\\') {
            escaped = 1;
            if (IsEscapedQuote(text, q)) {
                q++;
                continue;
            }
        }
        if (q >= end || *q == close) break;
        // An opening quote: until its mate only the mate matters, and after
        // it the count of quotes is even again.
        char* mate = const_cast<char*>(FindEitherByte(lo, q + 1, end, '"', '"'));
        if (mate >= end) {
            q = end;
            break;
        }
        q = mate + 1;
    }
    if (q >= end) {
        EndField(cursor, text, escaped ? UnescapeQuoted(text, end) : end);
        cursor->nextFieldStart = end;
        return;
    }
    *q = '\0';
    EndField(cursor, text, escaped ? UnescapeQuoted(text, q) : q);
    char* next = q + 1;
    if (close != ' ' && next < end && *next == ' ') next++;
    cursor->nextFieldStart = next;
}

static void ParseFieldTab(FieldCursor* cursor) {
    char* p = cursor->fieldStart;
    char* end = cursor->lineEnd;
    while (p < end && *p == ' ') p++;
    if (p >= end) {
        EmptyFieldAt(cursor, end);
        return;
    }
    int quotes = 0;
    char* q = p;
    while (q < end) {
        char c = *q;
        if (c == '\t' && (quotes & 1) == 0) break;
        if (c == '"') quotes++;
        q++;
    }
    if (q < end) {
        *q = '\0';
        cursor->nextFieldStart = q + 1;
    } else {
        cursor->nextFieldStart = end;
    }
    if (q - p >= 2 && p[0] == '"' && q[-1] == '"') {
        q[-1] = '\0';
        EndField(cursor, p + 1, q - 1);
    } else {
        EndField(cursor, p, q);
    }
}

static void ParseFieldComma(FieldCursor* cursor) {
    char* p = cursor->fieldStart;
    char* end = cursor->lineEnd;
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    if (p >= end) {
        EmptyFieldAt(cursor, end);
        return;
    }
    int quotes = 0;
    char* q = p;
    while (q < end) {
        char c = *q;
        if (c == ',' && (quotes & 1) == 0 && q + 1 < end && q[1] == ' ') break;
        if (c == '"') quotes++;
        q++;
    }
    if (q < end) {
        *q = '\0';
        cursor->nextFieldStart = q + 1;
    } else {
        cursor->nextFieldStart = end;
    }
    EndField(cursor, p, q);
}

void SplitField(FieldCursor* cursor, char sep) {
    if (sep == 'T')
        ParseFieldTab(cursor);
    else if (sep == 'C')
        ParseFieldComma(cursor);
    else
        ParseField(cursor);
}

void TrimFullRequest(FieldCursor* cursor) {
    // The field holds no terminator before validEnd: the line's end is its
    // first NUL.
    char* lo = cursor->lineStart;
    char* end = cursor->validEnd;
    char* space = const_cast<char*>(FindEitherByte(lo, cursor->validStart, end, ' ', ' '));
    if (space >= end) return;
    char* url = space + 1;
    char* second = const_cast<char*>(FindEitherByte(lo, url, end, ' ', ' '));
    if (second < end) *second = '\0';
    cursor->validStart = url;
    cursor->validEnd = second;
    cursor->validLen = static_cast<int>(second - url);
}

}  // namespace tw
