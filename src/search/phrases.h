// Search phrases: the engine a referrer belongs to and the phrase read from
// its query, counted in that engine's phrase list.
#pragma once

#include <cstdint>

namespace tw {

// Counts the phrase of one referrer: the site part (up to the third '/')
// is tested against every engine's rules in order, and the first rule one
// of whose variables is in the query adds the decoded value to that
// engine's list. referrerCopy (kFieldSize bytes, terminated) is scratch.
void CountSearchHits(char* referrerCopy);

struct CountItem;
struct CountListInfo;

// One thread's share of the search phrases: a local phrase list per engine
// (in engine order) and its count of referrers with a phrase.
struct SearchTally {
    int32_t engines;
    CountItem** phrases;
    CountListInfo** infos;
    int32_t hits;
};

// A tally for the engines now defined, every list empty. Ends the process
// through OutOfMemory when it cannot be allocated.
SearchTally* SearchTallyNew();
// CountSearchHits into tally instead of the engines' lists; a null tally is
// the engines' own. The site memo is per thread.
void CountSearchHitsInto(char* referrerCopy, SearchTally* tally);
// Adds the tally's phrases and hits to the engines' lists and the module's
// count, as if its referrers had come after all counted so far; the tally
// is left empty.
void SearchTallyMerge(SearchTally* tally);
// Adds from's phrases and hits to into's (from is the later part); from is
// left empty. Both tallies are of the same engines.
void SearchTallyMergeInto(SearchTally* into, SearchTally* from);
// SearchTallyMergeInto of from[0] to from[count - 1] (none null), one
// after the other, with the engines' lists merged side by side and each
// large one in one go on up to threads threads (ListMergeMany).
void SearchTallyMergeMany(SearchTally* into, SearchTally* const* from, int count, int threads);
// Releases the tally with whatever its lists still hold; null is ignored.
void SearchTallyFree(SearchTally* tally);

// 1 when the query of text (after its first '?') has variable (names
// compared ignoring case); text is then replaced by the URL-decoded value,
// which may be empty. 0 otherwise, text unchanged.
int ParseQueryVariable(char* text, const char* variable);

// Referrers in which a phrase variable was found, empty phrases included.
int32_t SearchHitsSearch();

// Module reset: no referrer counted, nothing remembered of any site.
void SearchPhrasesReset();

}  // namespace tw
