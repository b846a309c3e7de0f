// The Common Gateway Interface: the variables, the POSTed body and its
// URL-encoded fields.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/request.h"

namespace tw {

constexpr int kFormNameSize = 255;
constexpr int kFormValueSize = 2048;

// The body is read up to this many bytes whatever CONTENT_LENGTH declares.
constexpr size_t kMaxBodySize = size_t{1024} * 1024;

// One form field after splitting; both texts are always terminated, longer
// text is cut.
struct FormEntry {
    char name[kFormNameSize];
    char value[kFormValueSize];
};

// Copies every CGI variable the program reads into its slot of env (bounded);
// an unset variable leaves its slot as it is.
void GetEnv(CgiEnvironment* env);

// Reads CONTENT_LENGTH as its leading decimal digits after any blanks and
// an optional "+": a minus sign (a negative length) or other text before
// them gives 0. The value only bounds the read, so it is capped at
// kMaxBodySize.
size_t ContentLength(const char* text);

// Reads at most `length` bytes (and never more than kMaxBodySize) from in
// into a heap buffer that grows with what arrives, so a large declared
// length costs nothing until bytes come. The buffer is terminated after the
// last byte read; *received gets the byte count. Returns null only when
// memory runs out. The caller frees the buffer.
char* ReadFormBody(FILE* in, size_t length, size_t* received);

// Splits body[0..length) into at most `capacity` entries and returns how
// many it filled (at least 1 when capacity is at least 1). "=" ends a name,
// "&" ends a value; a name never ended by "=" runs on and gets an empty
// value. Fields beyond capacity are not looked at.
int ParseFormEntries(FormEntry* entries, int capacity, const char* body, size_t length);

// Fills *entry with the field that begins at body[*pos] and moves *pos past
// it (past its "&"). Returns 0 when *pos is already beyond the last field.
// Walking a body this way yields the same entries as ParseFormEntries.
int ParseNextFormEntry(FormEntry* entry, const char* body, size_t length, size_t* pos);

}  // namespace tw
