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

// 1 when the query of text (after its first '?') has variable (names
// compared ignoring case); text is then replaced by the URL-decoded value,
// which may be empty. 0 otherwise, text unchanged.
int parseQuery(char* text, const char* variable);

// Referrers in which a phrase variable was found, empty phrases included.
int32_t Search_HitsSearch();

// Module reset: no referrer counted, nothing remembered of any site.
void SearchPhrasesReset();

}  // namespace tw
