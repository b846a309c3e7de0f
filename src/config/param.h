// The parameter table shared by form fields, command-line words and the
// items of an account line.
#pragma once

#include <cstddef>

#include "common/request.h"

namespace tw {

// Applies one "name=value" text. Names are compared without regard to case;
// `source` is "form" (form fields and command-line words) or "ini" (account
// items), also without regard to case. The name and the value are each cut
// to 243 characters; every "=" after the first is dropped from the value.
// A name that matches no row, or a row that refuses the source, changes
// nothing.
void CompareParam(const char* text, ReportRequest* req, CgiEnvironment* env, const char* source,
                  SourceLevel level);

// Copies the n-th comma-separated item of value (from 1) into dst, cut to
// size - 1. A missing item, n below 1 or an empty value give "".
void ReturnValue(char* dst, size_t size, const char* value, int n);

template <size_t N>
inline void ReturnValue(char (&dst)[N], const char* value, int n) {
    ReturnValue(dst, N, value, n);
}

// A four-digit year from text: 0-38 mean 2000-2038, 39-138 mean 1939-2038,
// 1900-2038 stand as they are; anything else (and no text) gives current.
int StrToYear4(const char* text, int current);

// The two owned texts of the request; each keeps the level of the value it
// holds and takes a new one when level is at least that. A copy that cannot
// be allocated leaves the field null.
void log_SetExtraHeader(const char* text, SourceLevel level, ReportRequest* req);
void log_SetExtraFooter(const char* text, SourceLevel level, ReportRequest* req);

// Restores the held levels of the extra header and footer.
void Param_Reset();

}  // namespace tw
