// The parameter table shared by form fields, command-line words and the
// items of an account line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/request.h"

namespace tw {

// Where a parameter text comes from. Each row of the table names the
// sources it admits; the source also gives the level of what it sets.
enum ParamSource { kShell, kCgiForm, kConfigFile, kAccountLine };

// The level a source's settings carry: 2 the shell or the form, 3 a global
// line of the configuration file, 4 an item of the account line.
SourceLevel SourceLevelOf(ParamSource source);

// Applies one "name=value" text from `source`. Names are compared without
// regard to case. The name and the value are each cut to 243 characters;
// every "=" after the first is dropped from the value. A name that matches
// no row, or only rows that refuse the source, changes nothing.
void CompareParam(const char* text, ReportRequest* req, CgiEnvironment* env, ParamSource source);

// What a parameter name is to a source, for the strict reading of shell
// words: a text row, a row that takes a number, a table switch (its own
// name, or with _top or _greater), a name that only other sources may set,
// or no name at all.
enum class ParamKind { kText, kNumber, kSwitch, kOtherSources, kUnknown };
ParamKind KindOfParam(const char* name, ParamSource source);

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
void SetExtraHeader(const char* text, SourceLevel level, ReportRequest* req);
void SetExtraFooter(const char* text, SourceLevel level, ReportRequest* req);

// Frees extraFooter and extraHeader and sets both to null; a second call
// does nothing. The held levels stay.
void FreeExtraTexts(ReportRequest* req);

// Sets req->style from "classic" or "modern" (any case); any other value
// leaves it as it is, as a form leaves a field it does not know.
void ApplyPageStyle(const char* value, ReportRequest* req);
// The sources of the report's format, weakest first: the form or the
// shell word chooses for one run, an account line is the account's
// default and a global line everyone's.
constexpr int32_t kOutputFromGlobal = 1;
constexpr int32_t kOutputFromAccount = 2;
constexpr int32_t kOutputFromForm = 3;

// Sets req->output from "html", "json" or "csv" (any case) unless a source
// stronger than level has chosen it; any other value changes nothing.
void SetOutputFormat(const char* value, int32_t level, ReportRequest* req);

// Restores the held levels of the extra header and footer.
void ParamReset();

}  // namespace tw
