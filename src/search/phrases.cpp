// Search phrases: which engine a referrer belongs to, and the phrase read
// from its query and counted in that engine's list.
#include "search/phrases.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/list.h"
#include "common/alloc.h"
#include "common/run_parts.h"
#include "common/text.h"
#include "search/search.h"

namespace tw {

// The search phrases' hit total of a one-thread run (a share on a thread
// counts into its SearchTally instead).
static int32_t mSearchHits = 0;

// Most referrers with a query come from a handful of hosts, and testing every
// engine's domains against each of them is the bulk of the search work. The
// rules whose domain occurs in a host are remembered per host, in a fixed
// direct-mapped table (no allocation per line); a slot is good only for the
// generation of the engine lists (SearchEnginesGeneration) it was filled
// under.
constexpr int kSiteCacheSlots = 1024;
constexpr size_t kSiteCacheText = 96;
constexpr int kSiteCacheRules = 6;

struct SiteCacheSlot {
    uint32_t generation;  // 0: never filled
    uint8_t ruleCount;
    uint8_t siteLen;
    char site[kSiteCacheText];
    SearchEngine* engines[kSiteCacheRules];
    int32_t places[kSiteCacheRules];  // each engine's place in the list, from 0
    SearchDomainInfo* rules[kSiteCacheRules];
};

// Per thread, so that the threads of one analysis never share a slot, and
// made by a thread's first look-up: as thread storage it was cleared by
// every thread at its start, 200 KB of fresh pages for each helper of a
// merge that never looks a site up.
struct SiteCacheFree {
    void operator()(SiteCacheSlot* slots) const { free(slots); }
};
static thread_local std::unique_ptr<SiteCacheSlot[], SiteCacheFree> mSiteCache;

static const SiteCacheSlot* RulesOfSite(const char* site);
static int TryRule(SearchEngine* engine, int32_t place, SearchDomainInfo* rule, char* request,
                   SearchTally* tally);

void SearchPhrasesReset() {
    mSearchHits = 0;
    if (mSiteCache != nullptr) memset(mSiteCache.get(), 0, kSiteCacheSlots * sizeof(SiteCacheSlot));
}

int32_t SearchHitsSearch() {
    return mSearchHits;
}

void CountSearchHits(char* referrerCopy) {
    CountSearchHitsInto(referrerCopy, nullptr);
}

SearchTally* SearchTallyNew() {
    auto* tally = static_cast<SearchTally*>(CheckedCalloc(1, sizeof(SearchTally)));
    int32_t n = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) n++;
    tally->engines = n;
    // Arrays of pointers, one per engine: the size asked for is a pointer's.
    const size_t slots = n > 0 ? static_cast<size_t>(n) : 1;
    tally->phrases = static_cast<CountItem**>(CheckedCalloc(slots, sizeof(void*)));
    tally->infos = static_cast<CountListInfo**>(CheckedCalloc(slots, sizeof(void*)));
    int32_t i = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) {
        InitLocalList(&tally->phrases[i], &tally->infos[i], engine->name);
        i++;
    }
    return tally;
}

void SearchTallyMerge(SearchTally* tally) {
    int32_t i = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr && i < tally->engines;
         engine = engine->next, i++) {
        ListMerge(&engine->phrases, engine->phrasesInfo, &tally->phrases[i], tally->infos[i], 0);
    }
    mSearchHits += tally->hits;
    tally->hits = 0;
}

void SearchTallyMergeInto(SearchTally* into, SearchTally* from) {
    for (int32_t i = 0; i < into->engines && i < from->engines; i++) {
        ListMerge(&into->phrases[i], into->infos[i], &from->phrases[i], from->infos[i], 0);
    }
    into->hits += from->hits;
    from->hits = 0;
}

void SearchTallyMergeMany(SearchTally* into, SearchTally* const* from, int count, int threads) {
    RunParts(into->engines, [into, from, count, threads](int engine) {
        std::vector<CountList*> lists;
        std::vector<CountListInfo*> infos;
        for (int s = 0; s < count; s++) {
            if (engine >= from[s]->engines) continue;
            lists.push_back(&from[s]->phrases[engine]);
            infos.push_back(from[s]->infos[engine]);
        }
        ListMergeMany(&into->phrases[engine], into->infos[engine], lists.data(), infos.data(),
                      nullptr, static_cast<int>(lists.size()), 0, threads);
    });
    for (int s = 0; s < count; s++) {
        into->hits += from[s]->hits;
        from[s]->hits = 0;
    }
}

void SearchTallyFree(SearchTally* tally) {
    if (tally == nullptr) return;
    for (int32_t i = 0; i < tally->engines; i++) {
        destroy(tally->phrases[i]);
        free(tally->infos[i]);
    }
    free(tally->phrases);
    free(tally->infos);
    free(tally);
}

void CountSearchHitsInto(char* referrerCopy, SearchTally* tally) {
    SearchEngine* first = SearchFirstEngine();
    if (referrerCopy == nullptr || referrerCopy[0] == '\0' || first == nullptr) return;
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
            if (TryRule(known->engines[i], known->places[i], known->rules[i], request, tally))
                return;
        }
        return;
    }
    int32_t place = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr;
         engine = engine->next, place++) {
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            if (strstr(site, rule->domain) == nullptr) continue;
            if (TryRule(engine, place, rule, request, tally)) return;
        }
    }
}

// Counts the phrase of the first of the rule's variables found in the
// request's query; 1 when one was counted. place is the engine's place in
// the engine list, which picks its phrase list in a tally: walking the list
// for it on every phrase cost more than the rest of this function.
static int TryRule(SearchEngine* engine, int32_t place, SearchDomainInfo* rule, char* request,
                   SearchTally* tally) {
    for (SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
        if (ParseQueryVariable(request, var->name)) {
            if (tally == nullptr) {
                AddItem(&engine->phrases, engine->phrasesInfo, request, nullptr, nullptr, 0);
                mSearchHits++;
                return 1;
            }
            if (place < tally->engines) {
                AddItem(&tally->phrases[place], tally->infos[place], request, nullptr, nullptr, 0);
            }
            tally->hits++;
            return 1;
        }
    }
    return 0;
}

// filled on first sight; null when the site or its rules do not fit a slot.
static const SiteCacheSlot* RulesOfSite(const char* site) {
    size_t len = strnlen(site, kSiteCacheText);
    if (len >= kSiteCacheText) return nullptr;
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < len; i++) {
        hash = (hash ^ static_cast<unsigned char>(site[i])) * 16777619u;
    }
    if (mSiteCache == nullptr)
        mSiteCache.reset(
            static_cast<SiteCacheSlot*>(CheckedCalloc(kSiteCacheSlots, sizeof(SiteCacheSlot))));
    SiteCacheSlot* slot = &mSiteCache[hash & (kSiteCacheSlots - 1)];
    uint32_t generation = SearchEnginesGeneration();
    if (slot->generation == generation && slot->siteLen == len &&
        memcmp(slot->site, site, len) == 0) {
        return slot;
    }
    int count = 0;
    int32_t place = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr;
         engine = engine->next, place++) {
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            if (strstr(site, rule->domain) == nullptr) continue;
            if (count == kSiteCacheRules) {
                slot->generation = 0;
                return nullptr;
            }
            slot->engines[count] = engine;
            slot->places[count] = place;
            slot->rules[count] = rule;
            count++;
        }
    }
    memcpy(slot->site, site, len);
    slot->siteLen = static_cast<uint8_t>(len);
    slot->ruleCount = static_cast<uint8_t>(count);
    slot->generation = generation;
    return slot;
}

int ParseQueryVariable(char* text, const char* variable) {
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
}  // namespace tw
