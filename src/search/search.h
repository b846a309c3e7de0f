// Search engines and search phrases: the engine definitions (from the
// configuration file or the built-in table), the reading of the visitor's
// phrase from a referrer, and the search phrases section of the report.
#pragma once

#include <cstdint>

#include "analysis/list.h"
#include "common/request.h"

namespace tw {

// Engines built in when the configuration file defines none.
constexpr int kBuiltInEngines = 34;

struct SearchVariable {
    char* name;  // owned, never empty
    SearchVariable* next;
};

// One domain rule: a referrer whose site part contains `domain` belongs to
// the engine, and its phrase is read from the first of `variables` present.
struct SearchDomainInfo {
    char* domain;  // owned, any length
    SearchVariable* variables;
    SearchDomainInfo* next;
};

struct SearchEngine {
    char name[kFieldSize];  // display name, cut at 243 characters
    char url[kFieldSize];   // home page; empty when the definition has none
    SearchDomainInfo* domains;
    CountList phrases;    // case-sensitive phrase list
    int32_t phraseCount;  // distinct phrases; set when the report is written
    CountListInfo* phrasesInfo;
    SearchEngine* next;  // next engine in definition order
};

// Parses one definition, "name[;url=home];domain=piece;vars=a,b[;...]"
// (keywords in any case), and appends one engine with its phrase list, or
// nothing when the definition has no ';', its "url=" item is not ended by
// ';', or memory runs out. A "domain=" item not followed by a "vars=" item
// is dropped. definition is never changed: with copyFirst 0 as with 1 the
// parse works on a private copy.
void ParseSearchEngineDefinition(const char* definition, int copyFirst = 0);

// Before the logs are read and after the configuration file: when no engine
// was defined, parses the built-in table and notes that it is in use.
void Search_Init();

// A new engine with empty name and url and no links, or null.
SearchEngine* SearchEngine_New();
// Appends engine at the end of the engine list.
void SearchEngine_Append(SearchEngine* engine);
// Appends rule at the end of engine's rules.
void SearchDomainInfo_Append(SearchEngine* engine, SearchDomainInfo* rule);
// Appends a copy of name at the end of rule's variables; a null or empty
// name is ignored, and so is a copy that cannot be made.
void SearchVariable_Append(SearchDomainInfo* rule, const char* name);

// The engine list in definition order, the number of engines, and 1 when
// the built-in table is in use.
SearchEngine* Search_FirstEngine();
int Search_EnginesCount();
int Search_NoConfigDefinitions();
// Referrers in which a phrase variable was found, empty phrases included.
int32_t Search_HitsSearch();

// Counts the phrase of one referrer: the site part (up to the third '/')
// is tested against every engine's rules in order, and the first rule one
// of whose variables is in the query adds the decoded value to that
// engine's list. referrerCopy (kFieldSize bytes, terminated) is scratch.
void CountSearchHits(char* referrerCopy);

// 1 when the query of text (after its first '?') has variable (names
// compared ignoring case); text is then replaced by the URL-decoded value,
// which may be empty. 0 otherwise, text unchanged.
int parseQuery(char* text, const char* variable);

// Writes the search phrases section when req->search is on, nothing else.
void Search_Report(const ReportRequest* req);

// Writes one engine's block of rows; nothing when its phraseCount is 0.
void display_keywords2(const ReportRequest* req, SearchEngine* engine);

// Writes the engine definitions for the debugging output.
void OutputSearchDebugInfo();

// Module reset for tests: releases every engine with its rules and phrases
// and restores the initial state. The engines' registry records are left
// to the list module's own reset.
void Search_Reset();

}  // namespace tw
