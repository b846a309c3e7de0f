// Search engine definitions, phrase extraction and the engine listing.
#include "search/search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/list.h"
#include "analysis/smart_memory.h"
#include "common/output.h"
#include "common/text.h"
#include "report/build_tables.h"
#include "report/debug_rows.h"
#include "report/report_model.h"
#include "report/search_section.h"
#include "request/request_flow.h"
#include "search/phrases.h"

namespace tw {
namespace {

// Exercises the search engine part from definition text to report. ParseSearchEngineDefinition
// turns a definition into an engine with domain rules, SearchInit supplies the built-in table when
// there is none, and CountSearchHits matches a referrer's host against the rules, takes the phrase
// from the query and adds it to that engine's phrase list. The report section and the debug
// listing read the same engines. All of this is module-wide state, so the order of definitions
// decides which engine gets a hit, and the fixture clears the engines, phrases and list registry
// around each test.
class SearchTest : public ::testing::Test {
   protected:
    void SetUp() override {
        SearchReset();
        SearchPhrasesReset();
        // The engines go before the registry, because each engine's phrasesInfo points at an entry
        // of it.
        DestroyListRegistry();
        SmartMemoryReset();
    }
    void TearDown() override {
        SearchReset();
        SearchPhrasesReset();
        DestroyListRegistry();
    }
};

// The rules of an engine as "domain:var,var|domain:var".
std::string Rules(const SearchEngine* engine) {
    std::string out;
    // Rules and variables come out in list order, which is also the order they were defined in. A
    // rule without variables would appear as its domain and a bare colon.
    for (const SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
        if (!out.empty()) out += "|";
        out += rule->domain;
        out += ":";
        for (const SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
            // Comparing with the first node puts commas between the names without one in front.
            if (var != rule->variables) out += ",";
            out += var->name;
        }
    }
    return out;
}

// The phrases of an engine in list order as "text=count ...".
std::string Phrases(const SearchEngine* engine) {
    std::string out;
    // The list is read as it stands, without sorting, so the expected texts also pin the order in
    // which phrases are kept.
    for (const CountItem* item = engine->phrases; item != nullptr; item = item->next) {
        if (!out.empty()) out += " ";
        out += item->text;
        out += "=" + std::to_string(item->count);
    }
    return out;
}

TEST_F(SearchTest, DefinitionsParse) {
    struct Case {
        const char* label;
        const char* definition;
        int engines;  // engines made: 0 or 1
        const char* name;
        const char* url;
        const char* rules;
    };
    // The name, a url and a domain count only when a semicolon ends them, while the last vars item
    // may run to the end of the text. That is why the row with a bare name and the one with an
    // unended url make no engine, and why a last unended domain adds no rule.
    const Case cases[] = {
        {"full", "Example;url=http://www.example.com/;domain=example.com;vars=q,query", 1,
         "Example", "http://www.example.com/", "example.com:q,query"},
        {"no home page", "Example;domain=example.com;vars=q", 1, "Example", "", "example.com:q"},
        {"no semicolon", "Example", 0, "", "", ""},
        {"url not ended", "Example;url=http://www.example.com/", 0, "", "", ""},
        {"empty", "", 0, "", "", ""},
        {"no rules", "Example;", 1, "Example", "", ""},
        {"url, no rules", "Example;url=http://x.example/;", 1, "Example", "http://x.example/", ""},
        {"domain without vars dropped", "Example;domain=a.com;domain=b.com;vars=q", 1, "Example",
         "", "b.com:q"},
        {"empty variable skipped", "Example;domain=a.com;vars=q,,x", 1, "Example", "", "a.com:q,x"},
        {"keywords in capitals", "Example;URL=http://e.example/;DOMAIN=a.com;VARS=q", 1, "Example",
         "http://e.example/", "a.com:q"},
        {"two rules, trailing semicolon", "Ex;domain=a.com;vars=q;domain=.b.com;vars=p,r;", 1, "Ex",
         "", "a.com:q|.b.com:p,r"},
        {"last domain without ';' ignored", "Ex;domain=a.com;vars=q;domain=b.com", 1, "Ex", "",
         "a.com:q"},
        {"stray item skipped", "Ex;junk;domain=a.com;vars=q", 1, "Ex", "", "a.com:q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp runs once for the whole test, so each case has to clear the engines of the one
        // before.
        SearchReset();
        SearchPhrasesReset();
        DestroyListRegistry();
        ParseSearchEngineDefinition(c.definition);
        ASSERT_EQ(SearchEnginesCount(), c.engines);
        if (c.engines == 0) {
            EXPECT_EQ(SearchFirstEngine(), nullptr);
            continue;
        }
        const SearchEngine* engine = SearchFirstEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_STREQ(engine->name, c.name);
        EXPECT_STREQ(engine->url, c.url);
        EXPECT_EQ(Rules(engine), c.rules);
        EXPECT_EQ(engine->next, nullptr);
        ASSERT_NE(engine->phrasesInfo, nullptr);
        EXPECT_EQ(std::string(engine->phrasesInfo->name), std::string(c.name) + " Search Phrases");
    }
}

TEST_F(SearchTest, DefinitionTextIsLeftIntactAndLongNamesAreCut) {
    // A writable array lets a parser that cuts its input in place show up as a changed text
    // instead of a crash on a literal.
    char definition[] = "Example;url=http://e.example/;domain=a.com;vars=q,x";
    const std::string before = definition;
    ParseSearchEngineDefinition(definition);
    EXPECT_EQ(before, definition);

    std::string longName(300, 'n');
    ParseSearchEngineDefinition(
        (longName + ";domain=" + std::string(400, 'd') + ";vars=q").c_str());
    ASSERT_EQ(SearchEnginesCount(), 2);
    // New engines are added at the end, so the long one follows Example.
    const SearchEngine* engine = SearchFirstEngine()->next;
    EXPECT_EQ(std::string(engine->name), std::string(kFieldSize - 1, 'n'));
    // Domain texts are owned and keep their full length.
    EXPECT_EQ(std::string(engine->domains->domain), std::string(400, 'd'));
    // With 300 letters in front, the cut comes before the words Search Phrases, so the list name
    // is full to its limit.
    EXPECT_EQ(strlen(engine->phrasesInfo->name), static_cast<size_t>(kFieldSize - 1));
}

TEST_F(SearchTest, BuiltInTableOnlyWithoutConfigurationEngines) {
    // No definition has been parsed, so SearchInit loads the built-in table and notes that the
    // engines are not from the configuration.
    SearchInit();
    EXPECT_EQ(SearchEnginesCount(), kBuiltInEngines);
    EXPECT_EQ(SearchNoConfigDefinitions(), 1);
    std::vector<std::string> names;
    for (const SearchEngine* e = SearchFirstEngine(); e != nullptr; e = e->next) {
        names.push_back(e->name);
        EXPECT_NE(e->domains, nullptr) << e->name;
        EXPECT_EQ(strncmp(e->url, "http://", 7), 0) << e->name;
    }
    ASSERT_EQ(names.size(), static_cast<size_t>(kBuiltInEngines));
    // Positions count from zero; they pin the order, which decides which engine is tried first.
    EXPECT_EQ(names[1], "AltaVista");
    EXPECT_EQ(names[9], "Google");
    EXPECT_EQ(names[20], "MSN");
    EXPECT_EQ(names[33], "Yahoo!");
    // Built-in engines are counted, in order, in the list registry.
    int registered = 0;
    for (CountListInfo* info = FirstListInfo(); info != nullptr; info = info->next) registered++;
    EXPECT_EQ(registered, kBuiltInEngines);
    // A second call adds nothing.
    SearchInit();
    EXPECT_EQ(SearchEnginesCount(), kBuiltInEngines);

    SearchReset();

    SearchPhrasesReset();
    // A definition that comes before SearchInit keeps the whole built-in table out, leaving Mine
    // as the one engine.
    ParseSearchEngineDefinition("Mine;domain=mine.example;vars=q");
    SearchInit();
    EXPECT_EQ(SearchEnginesCount(), 1);
    EXPECT_EQ(SearchNoConfigDefinitions(), 0);
}

// The built-in table: names in order, and for each rule its variables, with
// a leading '.' where the rule's domain needs a label in front of it. The
// host pieces themselves are the engines' own and are not pinned here.
TEST_F(SearchTest, BuiltInTableNamesRulesAndVariables) {
    struct Row {
        const char* name;
        const char* rules;
    };
    // A bar separates rules and a comma separates variables. The third row, for example, has a
    // first rule that needs a label in front of its domain and reads query, search or s, and a
    // second that does not and reads query alone. A row too many would not compile.
    const Row table[kBuiltInEngines] = {
        {"About.com", "terms"},
        {"AltaVista", "q"},
        {"AOL Search", ".query,search,s|query"},
        {"Ask Jeeves", "ask|ask|ask"},
        {"Direct Hit", "qry"},
        {"Dogpile", "q"},
        {"Excite", "search,s"},
        {"FAST Search", "query"},
        {"GO Network", ".qt"},
        {"Google", "q"},
        {"GoTo", "Keywords"},
        {"HotBot", "MT|MT"},
        {"InferenceFind", "query"},
        {"InfoSeek", "qt|qt"},
        {"iWon", ".searchfor"},
        {"LookSmart", "key"},
        {"Lycos", "query"},
        {"Magellan", "search,query|search,query"},
        {"MetaCrawler", "general|.general"},
        {"Microsoft", "qu,SearchString"},
        {"MSN", "q,MT"},
        {"NetGuide", "query,Search.Query,AVSearchApp.Query"},
        {"Netscape", "search"},
        {"Northern Light", "qr"},
        {"Open Directory Project", "search|search"},
        {"PlanetSearch", "text"},
        {"RealNames", "realname"},
        {"SavvySearch", "q,KW|KW"},
        {"SEARCH.com", ".QUERY|QUERY"},
        {"Snap", "keyword,KW"},
        {"Switchboard", "SEARCHSTRING"},
        {"Thunderstone", "q,arg"},
        {"WebCrawler", "searchText,text"},
        {"Yahoo!", "p"},
    };
    SearchInit();
    const SearchEngine* engine = SearchFirstEngine();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(engine, nullptr);
        EXPECT_STREQ(engine->name, row.name);
        std::string rules;
        for (const SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            if (!rules.empty()) rules += "|";
            // Only the dot is kept from the domain. The check below it starts at the second
            // character, so the leading dot cannot count as the inner one.
            if (rule->domain[0] == '.') rules += ".";
            // A host piece without the leading dot is a registered domain or
            // a host of it, never a bare label.
            EXPECT_NE(strchr(rule->domain + 1, '.'), nullptr) << rule->domain;
            for (const SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
                if (var != rule->variables) rules += ",";
                rules += var->name;
            }
        }
        EXPECT_EQ(rules, row.rules);
        engine = engine->next;
    }
    EXPECT_EQ(engine, nullptr);
}

TEST_F(SearchTest, ParseQueryReadsOneVariable) {
    struct Case {
        const char* label;
        const char* text;
        const char* variable;
        int found;
        const char* result;  // the text afterwards
    };
    // A name runs to the next equals sign and a value to the next ampersand. In find?a&q=abc the
    // first item is therefore named a&q, and asking for q finds nothing; in find?x=a=b&q=c the
    // value of x is a=b and q is found after it. Names match in any case, values keep theirs. When
    // the variable is missing the text stays as it was.
    const Case cases[] = {
        {"plus and percent", "find?q=big+red%20ball&lang=en", "q", 1, "big red ball"},
        {"name in other case", "find?Q=big", "q", 1, "big"},
        {"second item", "find?lang=en&q=abc", "q", 1, "abc"},
        {"empty value", "find?q=&x=1", "q", 1, ""},
        {"value to the end", "s?p=a%2Bb", "p", 1, "a+b"},
        {"absent", "find?lang=en", "q", 0, "find?lang=en"},
        {"no query", "find", "q", 0, "find"},
        {"nothing after ?", "find?", "q", 0, "find?"},
        {"item without = runs on", "find?a&q=abc", "q", 0, "find?a&q=abc"},
        {"item without = is part of name", "find?a&q=abc", "a&q", 1, "abc"},
        {"prefix of a name", "find?qq=abc&q=d", "q", 1, "d"},
        {"value holds =", "find?x=a=b&q=c", "q", 1, "c"},
        {"name without value at the end", "find?x=1&q", "q", 0, "find?x=1&q"},
        {"mixed case phrase kept", "find?q=Red+Ball", "q", 1, "Red Ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char text[kFieldSize];
        // The function writes the decoded value over its input, so every case works on a fresh
        // copy.
        CopyText(text, c.text);
        EXPECT_EQ(ParseQueryVariable(text, c.variable), c.found);
        EXPECT_STREQ(text, c.result);
    }
}

TEST_F(SearchTest, CountSearchHitsPicksFirstMatchingEngineRuleAndVariable) {
    ParseSearchEngineDefinition("Dotted;domain=.dot.example;vars=q");
    ParseSearchEngineDefinition("Plain;domain=plain.example;vars=q;domain=dot.example;vars=w");
    ParseSearchEngineDefinition("Second;domain=plain.example;vars=q,z");
    struct Case {
        const char* referrer;
        int32_t hitsAfter;
    };
    // hitsAfter is the running total, so the order of the rows matters and a repeated number means
    // the referrer was not counted.
    const Case cases[] = {
        // Leading dot: a label in front is needed; the next engine's rule
        // without the dot catches the bare host (with its own variable).
        {"http://www.dot.example/s?q=one", 1},
        {"http://dot.example/s?q=two&w=bare", 2},
        // Both Plain and Second match: only Plain counts.
        {"http://search.plain.example/find?q=big+red%20ball&lang=en", 3},
        // Plain's variable is missing, so Second is tried.
        {"http://search.plain.example/find?z=zed", 4},
        // Empty phrase: counted in the hits, no phrase, no later engine.
        {"http://search.plain.example/find?q=&z=never", 5},
        // Host matches but no variable anywhere.
        {"http://search.plain.example/find?x=1", 5},
        // Only two '/': not examined.
        {"http://search.plain.example?q=x", 5},
        // The domain must be in the site part, not in the request part.
        {"http://other.example/plain.example?q=x", 5},
        // Phrases differing in case are apart.
        {"http://www.dot.example/s?q=One", 6},
        {"http://www.dot.example/s?q=one", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.referrer);
        char copy[kFieldSize];
        CopyText(copy, c.referrer);
        CountSearchHits(copy);
        EXPECT_EQ(SearchHitsSearch(), c.hitsAfter);
    }
    const SearchEngine* dotted = SearchFirstEngine();
    const SearchEngine* plain = dotted->next;
    const SearchEngine* second = plain->next;
    // The seven hits add up as three for Dotted, three for Plain and one for Second. Plain lists
    // two phrases because its third hit had an empty phrase. Capitals sort before small letters,
    // so One comes before one.
    EXPECT_EQ(Phrases(dotted), "One=1 one=2");
    EXPECT_EQ(Phrases(plain), "bare=1 big red ball=1");
    EXPECT_EQ(Phrases(second), "zed=1");
}

// The rules that match a host are remembered between referrers; a new engine
// or rule, a reset, a host too long to remember and a host matched by many
// rules must all still give the results of a full test of every rule.
TEST_F(SearchTest, CountSearchHitsRemembersHostsOnlyWhileEnginesStand) {
    auto count = [](const char* referrer) {
        char copy[kFieldSize];
        CopyText(copy, referrer);
        CountSearchHits(copy);
    };
    ParseSearchEngineDefinition("First;domain=first.example;vars=q");
    // Looked up while no rule matches this host. If that empty result were kept, the same host
    // would still find nothing after Late is defined.
    count("http://www.late.example/s?q=before");
    EXPECT_EQ(SearchHitsSearch(), 0);
    ParseSearchEngineDefinition("Late;domain=late.example;vars=q");
    count("http://www.late.example/s?q=after");
    EXPECT_EQ(SearchHitsSearch(), 1);
    EXPECT_EQ(Phrases(SearchFirstEngine()->next), "after=1");

    SearchReset();

    SearchPhrasesReset();
    ParseSearchEngineDefinition("Other;domain=www.late.example;vars=w");
    // The old rule read q and the new one reads w, so kept appears only if the host is matched
    // against the new engine.
    count("http://www.late.example/s?q=gone&w=kept");
    EXPECT_EQ(SearchHitsSearch(), 1);
    EXPECT_EQ(Phrases(SearchFirstEngine()), "kept=1");

    // A host of 200 characters, twice.
    std::string longHost = "http://" + std::string(180, 'a') + ".late.example";
    count((longHost + "/s?w=long").c_str());
    count((longHost + "/s?w=long").c_str());
    EXPECT_EQ(Phrases(SearchFirstEngine()), "kept=1");
    ParseSearchEngineDefinition("Wide;domain=late.example;vars=w");
    count((longHost + "/s?w=long").c_str());
    EXPECT_EQ(Phrases(SearchFirstEngine()->next), "long=1");

    // Eight rules match; only the eighth has the variable.
    SearchReset();
    SearchPhrasesReset();
    ParseSearchEngineDefinition(
        "Many;domain=m.example;vars=a;domain=m.example;vars=b;domain=m.example;vars=c;"
        "domain=m.example;vars=d;domain=m.example;vars=e;domain=m.example;vars=f;"
        "domain=m.example;vars=g;domain=m.example;vars=h");
    // The same referrer twice: the first call goes through the rules afresh and the second may use
    // what was remembered, and both must get as far as the eighth rule.
    count("http://www.m.example/s?h=eighth");
    count("http://www.m.example/s?h=eighth");
    EXPECT_EQ(SearchHitsSearch(), 2);
    EXPECT_EQ(Phrases(SearchFirstEngine()), "eighth=2");
}

TEST_F(SearchTest, CountSearchHitsWithoutEnginesOrTextDoesNothing) {
    char copy[kFieldSize];
    // SearchInit is not called here, so even a host of a built-in engine finds no rules; the text
    // must come back unchanged and a null referrer is accepted.
    CopyText(copy, "http://www.google.com/search?q=x");
    CountSearchHits(copy);
    CountSearchHits(nullptr);
    EXPECT_EQ(SearchHitsSearch(), 0);
    EXPECT_STREQ(copy, "http://www.google.com/search?q=x");
}

TEST_F(SearchTest, DebugListingEscapesDefinitions) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* stream = open_memstream(&buf, &len);
    ASSERT_NE(stream, nullptr);
    SetOutStream(stream);
    // Called before and after the definitions, so the expected text has the heading twice, the
    // first time with the message for no engines.
    OutputSearchDebugInfo();
    ParseSearchEngineDefinition("A<b>;url=http://a.example/?x=1&y=2;domain=a.example;vars=q,x");
    // A rule with an empty vars item stays in the list without variables, unlike a domain that has
    // no vars item at all, which is dropped.
    ParseSearchEngineDefinition("B;domain=b.example;vars=p;domain=c.example;vars=");
    OutputSearchDebugInfo();
    SetOutStream(nullptr);
    fclose(stream);
    // buf and len are final once fclose has run, so the string is made after it and the buffer is
    // then freed by the test.
    std::string out(buf, len);
    free(buf);
    const std::string header =
        "The following search engines are defined in the Tallywhirl configuration file:<p>\n";
    EXPECT_EQ(out, header + "No search engines defined.<p>\n" + header +
                       "<b>A&lt;b&gt;:</b><br>\n"
                       "URL: http://a.example/?x=1&amp;y=2<br>\n"
                       "Domain: a.example<br>\nVars: q x<br>\n"
                       "<b>B:</b><br>\nNo URL defined.<br>\n"
                       "Domain: b.example<br>\nVars: p<br>\n"
                       "Domain: c.example<br>\nVars:<br>\n");
}

// The section as the model holds it and WriteSearchSection writes it, for
// a request with the given switch.
std::string Report(int enabled, int top) {
    ReportRequest req;
    CgiEnvironment env;
    initialize(&req, &env);
    // The two zeros after top leave the greater limit and the percent mode off.
    req.search = ReportSwitch{enabled, top, 0, 0};
    char* buf = nullptr;
    size_t len = 0;
    FILE* stream = open_memstream(&buf, &len);
    SetOutStream(stream);
    ReportModel model{};
    BuildSearchSection(&req, &model);
    // With the switch off no section is built, nothing is written and the result is an empty
    // string.
    if (!model.sections.empty()) WriteSearchSection(&req, &model, &model.sections[0]);
    SetOutStream(nullptr);
    fclose(stream);
    std::string out(buf, len);
    free(buf);
    return out;
}

void Count(const char* referrer) {
    char copy[kFieldSize];
    // CountSearchHits gets its own copy, as the referrers passed in are literals.
    CopyText(copy, referrer);
    CountSearchHits(copy);
}

TEST_F(SearchTest, ReportWithoutPhrasesOrSwitch) {
    ParseSearchEngineDefinition("Mine;url=http://mine.example/;domain=mine.example;vars=q");
    EXPECT_EQ(Report(0, 0), "");
    // No phrase at all: one column, no summary row (there is nothing to
    // count), no note (the engine came from the configuration file), and
    // no navigation bar with a single section on.
    EXPECT_EQ(Report(1, 0),
              "\n<p><a name=\"search\"></a><hr noshade><p>\n"
              "<center><table border=1 width=\"80%\" cellspacing=0>\n"
              "<tr>\n"
              "<td colspan=1 bgcolor=\"#40C080\" align=\"center\"><font size=\"+1\"><b>Search "
              "Phrases</b></font></td>\n"
              "</tr>\n"
              "<tr>\n"
              "<td colspan=1 bgcolor=\"#40C080\">This report shows the phrases submitted to the "
              "popular search engines by users looking for your site's content.</td>\n"
              "</tr>\n"
              "<tr>\n<td><b><i>No search phrases found</i></b></td>\n</tr>\n"
              "</table></center><p>");
}

TEST_F(SearchTest, ReportLinksOnlyWebHomePages) {
    ParseSearchEngineDefinition("Ftp;url=ftp://ftp.example/;domain=ftp.example;vars=q");
    ParseSearchEngineDefinition("Web;url=HTTPS://web.example/;domain=web.example;vars=q");
    ParseSearchEngineDefinition("Site;url=/local/;domain=site.example;vars=q");
    ParseSearchEngineDefinition("Idle;url=http://idle.example/;domain=idle.example;vars=q");
    // One hit each for three engines, so every share is 1 of 3, shown as 33%. Idle gets none and
    // must leave no trace in the report.
    Count("http://ftp.example/s?q=one");
    Count("http://web.example/s?q=two");
    Count("http://site.example/s?q=three");
    std::string out = Report(1, 0);
    EXPECT_NE(out.find("<i>Results from Ftp (1 hits total, which is 33% of all search engines "
                       "referrals)</i>"),
              std::string::npos);
    // The scheme is matched in any case but printed as given; the ftp and site-relative home pages
    // leave the engine name without a link.
    EXPECT_NE(out.find("<i>Results from <a href=\"HTTPS://web.example/\" target=\"_blank\">Web</a> "
                       "(1 hits"),
              std::string::npos);
    EXPECT_NE(out.find("<i>Results from Site (1 hits"), std::string::npos);
    // An engine without phrases has no block.
    EXPECT_EQ(out.find("Idle"), std::string::npos);
    EXPECT_EQ(out.find("ftp://"), std::string::npos);
}

}  // namespace
}  // namespace tw
