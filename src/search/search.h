// The search engine definitions, from the configuration file or the
// built-in table, and the list of engines in use. The phrases are read in
// search/phrases.h and reported in report/search_section.h.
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
// nothing when the definition has no ';' or its "url=" item is not ended by
// ';'. A "domain=" item not followed by a "vars=" item is dropped.
// definition is never changed. Ends the process through OutOfMemory when
// the engine cannot be allocated.
void ParseSearchEngineDefinition(const char* definition);

// Before the logs are read and after the configuration file: when no engine
// was defined, parses the built-in table and notes that it is in use.
void SearchInit();

// A new engine with empty name and url and no links (never null).
SearchEngine* SearchEngineNew();
// Appends engine at the end of the engine list.
void SearchEngineAppend(SearchEngine* engine);
// Appends rule at the end of engine's rules.
void SearchDomainInfoAppend(SearchEngine* engine, SearchDomainInfo* rule);
// Appends a copy of name at the end of rule's variables; a null or empty
// name is ignored.
void SearchVariableAppend(SearchDomainInfo* rule, const char* name);

// The engine list in definition order, the number of engines, and 1 when
// the built-in table is in use.
SearchEngine* SearchFirstEngine();
int SearchEnginesCount();
int SearchNoConfigDefinitions();
// Moves on every change to the engines or their rules, SearchReset
// included, and never returns to an earlier value: what a reader derived
// from the rules holds only while the generation it was derived under does.
uint32_t SearchEnginesGeneration();

// Module reset: releases every engine with its rules and phrases and
// restores the initial state. The engines' registry records are left to the
// list module's own reset (ListReset).
void SearchReset();

}  // namespace tw
