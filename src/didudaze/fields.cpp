// The field splitters. A line is split where it lies: nothing is copied or
// allocated per line.
#include "didudaze/fields.h"

#include <cstring>

#include "common/request.h"

namespace tw {

static constexpr int kMaxFieldLen = kFieldSize - 1;

void StartFields(FieldCursor* cursor, char* line, int start) {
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

// Spaces separate; a field opened by '"', '\'' or '[' runs to its closing
// mate. A closing character between an odd number of double quotes does not
// close, so quoted spaces inside brackets and plain fields are kept.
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
    char* q = text;
    if (close == '"') {
        // No quote can be counted before the first one, which closes.
        q = static_cast<char*>(memchr(text, '"', static_cast<size_t>(end - text)));
        if (q == nullptr) q = end;
    } else {
        // Most plain and bracketed fields hold no quote at all: then the
        // first closing character ends the field.
        size_t span = static_cast<size_t>(end - text);
        char* first = static_cast<char*>(memchr(text, close, span));
        size_t before = first != nullptr ? static_cast<size_t>(first - text) : span;
        char* quote = static_cast<char*>(memchr(text, '"', before));
        q = quote != nullptr ? quote : (first != nullptr ? first : end);
        int quotes = 0;
        while (quote != nullptr && q < end) {
            char c = *q;
            if (c == close && (quotes & 1) == 0) break;
            if (c == '"') {
                quotes++;
                if (quotes & 1) {
                    // Inside quotes only the closing quote matters.
                    char* mate =
                        static_cast<char*>(memchr(q + 1, '"', static_cast<size_t>(end - q - 1)));
                    if (mate == nullptr) {
                        q = end;
                        break;
                    }
                    q = mate;
                    continue;
                }
            }
            q++;
        }
    }
    if (q >= end) {
        EndField(cursor, text, end);
        cursor->nextFieldStart = end;
        return;
    }
    *q = '\0';
    EndField(cursor, text, q);
    char* next = q + 1;
    if (close != ' ' && next < end && *next == ' ') next++;
    cursor->nextFieldStart = next;
}

static void ParseField_Tab(FieldCursor* cursor) {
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

static void ParseField_Comma(FieldCursor* cursor) {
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
        ParseField_Tab(cursor);
    else if (sep == 'C')
        ParseField_Comma(cursor);
    else
        ParseField(cursor);
}

// A hit's texts hold at most 243 characters.
void CutField(FieldCursor* cursor) {
    if (cursor->validLen > kMaxFieldLen) {
        cursor->validStart[kMaxFieldLen] = '\0';
        cursor->validEnd = cursor->validStart + kMaxFieldLen;
        cursor->validLen = kMaxFieldLen;
    }
}

void TrimFullRequest(FieldCursor* cursor) {
    char* space = strchr(cursor->validStart, ' ');
    if (space == nullptr) return;
    char* url = space + 1;
    char* second = strchr(url, ' ');
    if (second != nullptr) *second = '\0';
    cursor->validStart = url;
    cursor->validLen = static_cast<int>(strlen(url));
    cursor->validEnd = url + cursor->validLen;
}

}  // namespace tw
