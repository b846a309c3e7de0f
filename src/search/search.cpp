// Search engines and search phrases: definitions, phrase extraction and the
// search phrases section of the report.
#include "search/search.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "analysis/logs.h"
#include "common/output.h"
#include "common/text.h"

namespace tw {

static const char kMakerSiteUrl[] = TALLYWHIRL_MAKER_SITE_URL;
static const char kSearchColor[] = "#40C080";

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

static SearchEngine* mpEngineHead = nullptr;
static int mEnginesCount = 0;
static int mNoConfigDefinitions = 0;
static int32_t mHits_Search = 0;

// Most referrers with a query come from a handful of hosts, and testing every
// engine's domains against each of them is the bulk of the search work. The
// rules whose domain occurs in a host are remembered per host, in a fixed
// direct-mapped table (no allocation per line); a slot is good only for the
// generation of the engine lists it was filled under.
constexpr int kSiteCacheSlots = 1024;
constexpr size_t kSiteCacheText = 96;
constexpr int kSiteCacheRules = 6;

struct SiteCacheSlot {
    uint32_t generation;  // 0: never filled
    uint8_t ruleCount;
    uint8_t siteLen;
    char site[kSiteCacheText];
    SearchEngine* engines[kSiteCacheRules];
    SearchDomainInfo* rules[kSiteCacheRules];
};

static SiteCacheSlot mSiteCache[kSiteCacheSlots];
static uint32_t mSiteCacheGeneration = 1;

static int StartsWithNoCase(const char* text, const char* word);
static char* NewTextLen(const char* text, size_t len);
static int IsWebLink(const char* url);
static void FreeEngine(SearchEngine* engine);
static void ForgetSites();
static const SiteCacheSlot* RulesOfSite(const char* site);
static int TryRule(SearchEngine* engine, SearchDomainInfo* rule, char* request);

void ParseSearchEngineDefinition(const char* definition, int copyFirst) {
    // The text is cut up while it is parsed; working on a copy in either case
    // leaves the caller's text intact at the cost of one allocation per
    // definition, of which there are a few dozen at most.
    (void)copyFirst;
    if (definition == nullptr || definition[0] == '\0') return;
    char* text = NewTextLen(definition, strlen(definition));
    if (text == nullptr) return;
    char* end = text + strlen(text);

    char* semi = strchr(text, ';');
    if (semi == nullptr) {
        free(text);
        return;
    }
    *semi = '\0';
    const char* name = text;
    const char* url = "";
    char* pos = semi + 1;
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

    SearchEngine* engine = SearchEngine_New();
    if (engine == nullptr) {
        free(text);
        return;
    }
    CopyText(engine->name, name);
    CopyText(engine->url, url);

    while (pos < end) {
        char* itemEnd = strchr(pos, ';');
        if (itemEnd == nullptr) break;
        if (!StartsWithNoCase(pos, "domain=")) {
            pos = itemEnd + 1;
            continue;
        }
        char* varsItem = itemEnd + 1;
        if (!StartsWithNoCase(varsItem, "vars=")) {
            pos = varsItem;
            continue;
        }
        *itemEnd = '\0';
        char* varsEnd = strchr(varsItem, ';');
        if (varsEnd != nullptr) *varsEnd = '\0';

        auto* rule = static_cast<SearchDomainInfo*>(calloc(1, sizeof(SearchDomainInfo)));
        char* domain = rule != nullptr ? NewTextLen(pos + 7, strlen(pos + 7)) : nullptr;
        if (domain == nullptr) {
            free(rule);
            break;
        }
        rule->domain = domain;
        char* piece = varsItem + 5;
        for (;;) {
            char* comma = strchr(piece, ',');
            if (comma != nullptr) *comma = '\0';
            SearchVariable_Append(rule, piece);
            if (comma == nullptr) break;
            piece = comma + 1;
        }
        SearchDomainInfo_Append(engine, rule);
        if (varsEnd == nullptr) break;
        pos = varsEnd + 1;
    }

    char listName[kFieldSize];
    FormatText(listName, "%s Search Phrases", engine->name);
    init_list(&engine->phrases, &engine->phrasesInfo, listName);
    SearchEngine_Append(engine);
    mEnginesCount++;
    free(text);
}

void Search_Init() {
    if (mEnginesCount != 0) return;
    mNoConfigDefinitions = 1;
    for (const char* definition : kBuiltInDefinitions) ParseSearchEngineDefinition(definition, 1);
}

SearchEngine* SearchEngine_New() {
    return static_cast<SearchEngine*>(calloc(1, sizeof(SearchEngine)));
}

void SearchEngine_Append(SearchEngine* engine) {
    ForgetSites();
    if (mpEngineHead == nullptr) {
        mpEngineHead = engine;
        return;
    }
    SearchEngine* last = mpEngineHead;
    while (last->next != nullptr) last = last->next;
    last->next = engine;
}

void SearchDomainInfo_Append(SearchEngine* engine, SearchDomainInfo* rule) {
    ForgetSites();
    SearchDomainInfo** link = &engine->domains;
    while (*link != nullptr) link = &(*link)->next;
    *link = rule;
}

void SearchVariable_Append(SearchDomainInfo* rule, const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    auto* variable = static_cast<SearchVariable*>(calloc(1, sizeof(SearchVariable)));
    if (variable == nullptr) return;
    variable->name = NewTextLen(name, strlen(name));
    if (variable->name == nullptr) {
        free(variable);
        return;
    }
    SearchVariable** link = &rule->variables;
    while (*link != nullptr) link = &(*link)->next;
    *link = variable;
}

SearchEngine* Search_FirstEngine() {
    return mpEngineHead;
}
int Search_EnginesCount() {
    return mEnginesCount;
}
int Search_NoConfigDefinitions() {
    return mNoConfigDefinitions;
}
int32_t Search_HitsSearch() {
    return mHits_Search;
}

void CountSearchHits(char* referrerCopy) {
    if (referrerCopy == nullptr || referrerCopy[0] == '\0' || mpEngineHead == nullptr) return;
    char* slash = referrerCopy;
    for (int i = 0; i < 3; i++) {
        slash = strchr(i == 0 ? slash : slash + 1, '/');
        if (slash == nullptr) return;
    }
    *slash = '\0';
    const char* site = referrerCopy;
    char* request = slash + 1;

    const SiteCacheSlot* known = RulesOfSite(site);
    if (known != nullptr) {
        for (int i = 0; i < known->ruleCount; i++) {
            if (TryRule(known->engines[i], known->rules[i], request)) return;
        }
        return;
    }
    for (SearchEngine* engine = mpEngineHead; engine != nullptr; engine = engine->next) {
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            if (strstr(site, rule->domain) == nullptr) continue;
            if (TryRule(engine, rule, request)) return;
        }
    }
}

// Counts the phrase of the first of the rule's variables found in the
// request's query; 1 when one was counted.
static int TryRule(SearchEngine* engine, SearchDomainInfo* rule, char* request) {
    for (SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
        if (parseQuery(request, var->name)) {
            add_item(&engine->phrases, engine->phrasesInfo, request, nullptr, nullptr, 0);
            mHits_Search++;
            return 1;
        }
    }
    return 0;
}

static void ForgetSites() {
    mSiteCacheGeneration++;
    if (mSiteCacheGeneration == 0) {
        memset(mSiteCache, 0, sizeof(mSiteCache));
        mSiteCacheGeneration = 1;
    }
}

// The slot holding the matching rules of site, in the order they are tried,
// filled on first sight; null when the site or its rules do not fit a slot.
static const SiteCacheSlot* RulesOfSite(const char* site) {
    size_t len = strnlen(site, kSiteCacheText);
    if (len >= kSiteCacheText) return nullptr;
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < len; i++) {
        hash = (hash ^ static_cast<unsigned char>(site[i])) * 16777619u;
    }
    SiteCacheSlot* slot = &mSiteCache[hash & (kSiteCacheSlots - 1)];
    if (slot->generation == mSiteCacheGeneration && slot->siteLen == len &&
        memcmp(slot->site, site, len) == 0) {
        return slot;
    }
    int count = 0;
    for (SearchEngine* engine = mpEngineHead; engine != nullptr; engine = engine->next) {
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            if (strstr(site, rule->domain) == nullptr) continue;
            if (count == kSiteCacheRules) {
                slot->generation = 0;
                return nullptr;
            }
            slot->engines[count] = engine;
            slot->rules[count] = rule;
            count++;
        }
    }
    memcpy(slot->site, site, len);
    slot->siteLen = static_cast<uint8_t>(len);
    slot->ruleCount = static_cast<uint8_t>(count);
    slot->generation = mSiteCacheGeneration;
    return slot;
}

int parseQuery(char* text, const char* variable) {
    char* query = strchr(text, '?');
    if (query == nullptr || query[1] == '\0') return 0;
    size_t varLen = strlen(variable);
    char* pos = query + 1;
    for (;;) {
        // A query item without '=' runs on into the next one: the name is
        // everything up to the next '='.
        char* eq = strchr(pos, '=');
        if (eq == nullptr) return 0;
        size_t nameLen = static_cast<size_t>(eq - pos);
        if (nameLen == varLen && strncasecmp(pos, variable, varLen) == 0) {
            char* value = eq + 1;
            size_t valueLen = strcspn(value, "&");
            memmove(text, value, valueLen);
            text[valueLen] = '\0';
            decode(text);
            return 1;
        }
        char* amp = strchr(eq + 1, '&');
        if (amp == nullptr) return 0;
        pos = amp + 1;
    }
}

void Search_Report(const ReportRequest* req) {
    if (!req->search.enabled) return;
    int32_t n = 0;
    for (SearchEngine* engine = mpEngineHead; engine != nullptr; engine = engine->next) {
        engine->phraseCount = list_length(engine->phrases);
        n += engine->phraseCount;
    }
    char span = n != 0 ? '2' : '1';
    OutText("\n<p><a name=\"search\"></a><hr noshade><p>\n");
    OutText("<center><table border=1 width=\"80%\" cellspacing=0>\n");
    OutText("<tr>\n");
    OutF(
        "<td colspan=%c bgcolor=\"%s\" align=\"center\"><font size=\"+1\"><b>Search "
        "Phrases</b></font></td>\n",
        span, kSearchColor);
    OutText("</tr>\n");
    OutText("<tr>\n");
    OutF(
        "<td colspan=%c bgcolor=\"%s\">This report shows the phrases submitted to the popular "
        "search engines by users looking for your site's content.",
        span, kSearchColor);
    if (mNoConfigDefinitions == 1) {
        OutText(
            "<br>\n<i><b>Note:</b> No search engine definitions were found in the Tallywhirl "
            "configuration file, so the default definitions are being used, but they may be "
            "out of date.");
        OutF(
            "  <a href=\"%s/products/tallywhirl/support/searchengines.asp\" "
            "target=\"_blank\">More info...</a>",
            kMakerSiteUrl);
        OutText("</i>");
    }
    OutText("</td>\n");
    OutText("</tr>\n");
    ReportSummary(n, req->search.top, req->search.topIsPercent, req->search.greater, kSearchColor,
                  "phrases");
    if (n != 0) {
        OutText("<tr>\n<td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
        OutText("<td><b>Phrase</b></td></tr>\n");
        for (SearchEngine* engine = mpEngineHead; engine != nullptr; engine = engine->next)
            display_keywords2(req, engine);
        OutText("</table></center><p>");
    } else {
        OutText("<tr>\n<td><b><i>No search phrases found</i></b></td>\n</tr>\n");
        OutText("</table></center><p>");
    }
    OutputJumpBar(req);
    if (req->flushToServer) OutFlush();
}

void display_keywords2(const ReportRequest* req, SearchEngine* engine) {
    if (engine->phraseCount == 0) return;
    int32_t total = TotalList(engine->phrases);
    double share = mHits_Search != 0 ? static_cast<double>(total) / mHits_Search * 100.0 : 0.0;

    // The home page comes from the configuration file; only a web address
    // becomes a link, so that a definition cannot plant a script link.
    int linked = IsWebLink(engine->url);
    OutF("<tr>\n<td colspan=2 align=\"left\" bgcolor=\"%s\">&nbsp;<i>Results from ", kSearchColor);
    if (linked) {
        OutText("<a href=\"");
        OutHtml(engine->url);
        OutText("\" target=\"_blank\">");
    }
    OutHtml(engine->name);
    if (linked) OutText("</a>");
    OutF(" (%ld hits total, which is %0.0f%% of all search engines referrals)</i></td>\n</tr>\n",
         static_cast<long>(total), share);

    engine->phrases = SortList(engine->phrases);
    int32_t number = 0;
    for (CountItem* item = engine->phrases; item != nullptr; item = item->next) {
        number++;
        if (item->count < req->search.greater) break;
        if (req->search.top != 0 && number > req->search.top) break;
        OutF("<tr>\n<td align=\"center\">%ld</td>\n<td>", static_cast<long>(item->count));
        OutHtml(item->text);
        OutText("</td>\n</tr>\n");
    }
}

void OutputSearchDebugInfo() {
    OutText("The following search engines are defined in the Tallywhirl configuration file:<p>\n");
    if (mpEngineHead == nullptr) {
        OutText("No search engines defined.<p>\n");
        return;
    }
    for (SearchEngine* engine = mpEngineHead; engine != nullptr; engine = engine->next) {
        OutText("<b>");
        OutHtml(engine->name);
        OutText(":</b><br>\n");
        if (engine->url[0] != '\0') {
            OutText("URL: ");
            OutHtml(engine->url);
            OutText("<br>\n");
        } else {
            OutText("No URL defined.<br>\n");
        }
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            OutText("Domain: ");
            OutHtml(rule->domain);
            OutText("<br>\n");
            OutText("Vars:");
            for (SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
                OutText(" ");
                OutHtml(var->name);
            }
            OutText("<br>\n");
        }
    }
}

void Search_Reset() {
    SearchEngine* engine = mpEngineHead;
    while (engine != nullptr) {
        SearchEngine* next = engine->next;
        FreeEngine(engine);
        engine = next;
    }
    mpEngineHead = nullptr;
    ForgetSites();
    mEnginesCount = 0;
    mNoConfigDefinitions = 0;
    mHits_Search = 0;
}

// 1 when text begins with word, ignoring ASCII case.
static int StartsWithNoCase(const char* text, const char* word) {
    return strncasecmp(text, word, strlen(word)) == 0 ? 1 : 0;
}

// A heap copy of the first len bytes of text, or null.
static char* NewTextLen(const char* text, size_t len) {
    auto* copy = static_cast<char*>(malloc(len + 1));
    if (copy == nullptr) return nullptr;
    memcpy(copy, text, len);
    copy[len] = '\0';
    return copy;
}

// 1 for an http or https address (scheme in any case).
static int IsWebLink(const char* url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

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
