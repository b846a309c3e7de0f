// The search engine definitions: the built-in table, the parse of one
// definition from the configuration file, and the engine list in use.
#include "search/search.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// The built-in engines, in the order they are tried and reported. Home
// pages and host pieces are the engines' public ones.
static const char* const kBuiltInDefinitions[kBuiltInEngines] = {
    "About.com;url=http://www.about.com/;domain=about.com;vars=terms",
    "AltaVista;url=http://www.altavista.com/;domain=altavista.com;vars=q",
    "AOL Search;url=http://search.aol.com/;domain=.aol.com;vars=query,search,s;"
    "domain=aol.co.uk;vars=query",
    "Ask Jeeves;url=http://www.ask.com/;domain=ask.com;vars=ask;domain=askjeeves.com;vars=ask;"
    "domain=ask.co.uk;vars=ask",
    "Direct Hit;url=http://www.directhit.com/;domain=directhit.com;vars=qry",
    "Dogpile;url=http://www.dogpile.com/;domain=dogpile.com;vars=q",
    "Excite;url=http://www.excite.com/;domain=excite.com;vars=search,s",
    "FAST Search;url=http://www.alltheweb.com/;domain=alltheweb.com;vars=query",
    "GO Network;url=http://www.go.com/;domain=.go.com;vars=qt",
    "Google;url=http://www.google.com/;domain=google.com;vars=q",
    "GoTo;url=http://www.goto.com/;domain=goto.com;vars=Keywords",
    "HotBot;url=http://www.hotbot.com/;domain=hotbot.com;vars=MT;domain=hotbot.lycos.com;vars=MT",
    "InferenceFind;url=http://www.infind.com/;domain=infind.com;vars=query",
    "InfoSeek;url=http://www.infoseek.com/;domain=infoseek.com;vars=qt;"
    "domain=infoseek.co.uk;vars=qt",
    "iWon;url=http://www.iwon.com/;domain=.iwon.com;vars=searchfor",
    "LookSmart;url=http://www.looksmart.com/;domain=looksmart.com;vars=key",
    "Lycos;url=http://www.lycos.com/;domain=lycos.com;vars=query",
    "Magellan;url=http://magellan.excite.com/;domain=mckinley.com;vars=search,query;"
    "domain=magellan.excite.com;vars=search,query",
    "MetaCrawler;url=http://www.metacrawler.com/;domain=metacrawler.com;vars=general;"
    "domain=.go2net.com;vars=general",
    "Microsoft;url=http://www.microsoft.com/;domain=microsoft.com;vars=qu,SearchString",
    "MSN;url=http://www.msn.com/;domain=msn.com;vars=q,MT",
    "NetGuide;url=http://www.netguide.com/;domain=netguide.com;"
    "vars=query,Search.Query,AVSearchApp.Query",
    "Netscape;url=http://www.netscape.com/;domain=netscape.com;vars=search",
    "Northern Light;url=http://www.northernlight.com/;domain=northernlight.com;vars=qr",
    "Open Directory Project;url=http://dmoz.org/;domain=dmoz.org;vars=search;"
    "domain=dmoz.com;vars=search",
    "PlanetSearch;url=http://www.planetsearch.com/;domain=planetsearch.com;vars=text",
    "RealNames;url=http://www.realnames.com/;domain=realnames.com;vars=realname",
    "SavvySearch;url=http://www.savvysearch.com/;domain=savvysearch.com;vars=q,KW;"
    "domain=savvy.cs.colostate.edu;vars=KW",
    "SEARCH.com;url=http://www.search.com/;domain=.search.com;vars=QUERY;"
    "domain=search.cnet.com;vars=QUERY",
    "Snap;url=http://www.snap.com/;domain=snap.com;vars=keyword,KW",
    "Switchboard;url=http://www.switchboard.com/;domain=switchboard.com;vars=SEARCHSTRING",
    "Thunderstone;url=http://www.thunderstone.com/;domain=thunderstone.com;vars=q,arg",
    "WebCrawler;url=http://www.webcrawler.com/;domain=webcrawler.com;vars=searchText,text",
    "Yahoo!;url=http://www.yahoo.com/;domain=yahoo.com;vars=p",
};

// The engine table is loaded once from the configuration (or the built-in
// definitions) and read by every thread: process-wide, as the networks are.
static SearchEngine* mpEngineHead = nullptr;
// ParseSearchEngineDefinition raises this, SearchEngineAppend does not. SearchInit reads it to
// tell whether the configuration file defined an engine, so a definition that was rejected still
// leaves the built-in table to be loaded.
static int mEnginesCount = 0;
// 1 from the moment SearchInit falls back on the built-in table until SearchReset.
static int mNoConfigDefinitions = 0;
// Moves on every change to the engines or their rules and never comes back
// to an earlier value, not even through SearchReset, so that whatever a
// reader remembered about the rules is known to be stale.
static uint32_t mEnginesGeneration = 1;

static int StartsWithNoCase(const char* text, const char* word);
static char* NewTextLen(const char* text, size_t len);
static void FreeEngine(SearchEngine* engine);

void ParseSearchEngineDefinition(const char* definition) {
    // The text is cut up while it is parsed; working on a copy leaves the
    // caller's text intact at the cost of one allocation per definition, of
    // which there are a few dozen at most.
    if (definition == nullptr || definition[0] == '\0') return;
    char* text = NewTextLen(definition, strlen(definition));
    // Taken before the first cut: once a ';' is overwritten with a terminator, strlen(text) would
    // give the length of the name alone.
    char* end = text + strlen(text);

    // Both early returns come before an engine exists, so the copy is all there is to release and
    // the list, the count and the generation stay as they were.
    char* semi = strchr(text, ';');
    if (semi == nullptr) {
        free(text);
        return;
    }
    *semi = '\0';
    const char* name = text;
    const char* url = "";
    char* pos = semi + 1;
    // Only the item right after the name is taken as the home page. A "url=" further on is skipped
    // by the loop below like any other unknown item.
    if (StartsWithNoCase(pos, "url=")) {
        char* urlEnd = strchr(pos, ';');
        if (urlEnd == nullptr) {
            free(text);
            return;
        }
        *urlEnd = '\0';
        url = pos + 4;
        pos = urlEnd + 1;
    }

    // name and url still point into the working copy, so they are copied into the engine before
    // that copy is freed.
    SearchEngine* engine = SearchEngineNew();
    CopyText(engine->name, name);
    CopyText(engine->url, url);

    // Each pass moves pos past a ';' or leaves the loop. With nothing after the name or url, as in
    // "X;", pos equals end at once and the engine is still added, without rules.
    while (pos < end) {
        char* itemEnd = strchr(pos, ';');
        // A last item without ';' cannot start a rule, since its "vars=" item would have to
        // follow.
        if (itemEnd == nullptr) break;
        if (!StartsWithNoCase(pos, "domain=")) {
            pos = itemEnd + 1;
            continue;
        }
        char* varsItem = itemEnd + 1;
        if (!StartsWithNoCase(varsItem, "vars=")) {
            // Goes on at the following item, not past it, because that item may itself be a
            // "domain=": "domain=a;domain=b;vars=q" drops a and gives b the variable q.
            pos = varsItem;
            continue;
        }
        *itemEnd = '\0';
        // Null when the variables are the last item; the end of the copy then terminates them and
        // the loop ends after this rule.
        char* varsEnd = strchr(varsItem, ';');
        if (varsEnd != nullptr) *varsEnd = '\0';

        auto* rule = static_cast<SearchDomainInfo*>(CheckedCalloc(1, sizeof(SearchDomainInfo)));
        // 7 is the length of "domain=". The rule needs its own copy because text is freed at the
        // end.
        rule->domain = NewTextLen(pos + 7, strlen(pos + 7));
        char* piece = varsItem + 5;
        // Splits at the commas. Empty pieces are passed on too and ignored by
        // SearchVariableAppend, so "q,,s" gives q and s, and a bare "vars=" gives a rule without
        // variables.
        for (;;) {
            char* comma = strchr(piece, ',');
            if (comma != nullptr) *comma = '\0';
            SearchVariableAppend(rule, piece);
            if (comma == nullptr) break;
            piece = comma + 1;
        }
        SearchDomainInfoAppend(engine, rule);
        if (varsEnd == nullptr) break;
        pos = varsEnd + 1;
    }

    char listName[kFieldSize];
    FormatText(listName, "%s Search Phrases", engine->name);
    InitGlobalList(&engine->phrases, &engine->phrasesInfo, listName);
    // Linked last, with rules and phrase list in place, so a walk from SearchFirstEngine never
    // meets a half-built engine.
    SearchEngineAppend(engine);
    mEnginesCount++;
    free(text);
}

// A second call does nothing, as the first leaves the count above zero. One engine from the
// configuration is enough to keep the whole built-in table out.
void SearchInit() {
    if (mEnginesCount != 0) return;
    mNoConfigDefinitions = 1;
    for (const char* definition : kBuiltInDefinitions) ParseSearchEngineDefinition(definition);
}

SearchEngine* SearchEngineNew() {
    return static_cast<SearchEngine*>(CheckedCalloc(1, sizeof(SearchEngine)));
}

// The list takes ownership: SearchReset later frees engine, so it must come from SearchEngineNew
// and not be in the list already. Its next must be null, or whatever hangs on it joins the list
// too.
void SearchEngineAppend(SearchEngine* engine) {
    mEnginesGeneration++;
    if (mpEngineHead == nullptr) {
        mpEngineHead = engine;
        return;
    }
    SearchEngine* last = mpEngineHead;
    while (last->next != nullptr) last = last->next;
    last->next = engine;
}

// Walking the address of each link lets an empty list and a filled one take the same path. The
// engine owns rule from here on and FreeEngine releases it.
void SearchDomainInfoAppend(SearchEngine* engine, SearchDomainInfo* rule) {
    mEnginesGeneration++;
    SearchDomainInfo** link = &engine->domains;
    while (*link != nullptr) link = &(*link)->next;
    *link = rule;
}

// Does not move the generation. The parser therefore fills a rule first and attaches it
// afterwards, and the step in SearchDomainInfoAppend covers its variables.
void SearchVariableAppend(SearchDomainInfo* rule, const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    auto* variable = static_cast<SearchVariable*>(CheckedCalloc(1, sizeof(SearchVariable)));
    variable->name = NewTextLen(name, strlen(name));
    SearchVariable** link = &rule->variables;
    while (*link != nullptr) link = &(*link)->next;
    *link = variable;
}

SearchEngine* SearchFirstEngine() {
    return mpEngineHead;
}
int SearchEnginesCount() {
    return mEnginesCount;
}
int SearchNoConfigDefinitions() {
    return mNoConfigDefinitions;
}
uint32_t SearchEnginesGeneration() {
    return mEnginesGeneration;
}
// Pointers obtained from SearchFirstEngine are dead after this, and no lock is taken, so no thread
// may still be reading the engines. With the count back at zero, SearchInit can load the built-in
// table again.
void SearchReset() {
    SearchEngine* engine = mpEngineHead;
    while (engine != nullptr) {
        SearchEngine* next = engine->next;
        FreeEngine(engine);
        engine = next;
    }
    mpEngineHead = nullptr;
    // Counted on rather than set back to 1, otherwise a reader could find its remembered number
    // again under different rules.
    mEnginesGeneration++;
    mEnginesCount = 0;
    mNoConfigDefinitions = 0;
}

// 1 when text begins with word, ignoring ASCII case.
static int StartsWithNoCase(const char* text, const char* word) {
    // Compares only as many characters as word has, so what follows the keyword does not matter; a
    // text shorter than word does not match.
    return strncasecmp(text, word, strlen(word)) == 0 ? 1 : 0;
}

// A heap copy of the first len bytes of text.
static char* NewTextLen(const char* text, size_t len) {
    // One byte more than len for the terminator, so a len of 0 gives an empty string and not null.
    auto* copy = static_cast<char*>(CheckedMalloc(len + 1));
    memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

// Each next pointer is read before its node is freed. The engine is not unlinked here; SearchReset
// clears the head once all are gone.
static void FreeEngine(SearchEngine* engine) {
    SearchDomainInfo* rule = engine->domains;
    while (rule != nullptr) {
        SearchDomainInfo* nextRule = rule->next;
        SearchVariable* var = rule->variables;
        while (var != nullptr) {
            SearchVariable* nextVar = var->next;
            free(var->name);
            free(var);
            var = nextVar;
        }
        free(rule->domain);
        free(rule);
        rule = nextRule;
    }
    destroy(engine->phrases);
    free(engine);
}

}  // namespace tw
