// The counters of the visitors section. A visitor is one client address
// with one user agent on one calendar day: each day of the range keeps the
// 64-bit hashes of the pairs it has seen, not their texts, so that two
// million visitors cost some 32 MiB, beside the day's hits and bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logsource/hit_record.h"

namespace tw {

// One day's distinct pairs: an open-addressed set of hashes (0 marks an
// empty slot), its capacity a power of two, grown by doubling.
struct VisitorDay {
    uint64_t* slots;
    uint32_t capacity;
    uint32_t visitors;
    int32_t hits;
    int64_t bytes;
};

struct VisitorTally {
    int32_t firstDay;  // DayNumberOf the range's first day
    int32_t days;
    VisitorDay* perDay;  // days records, first the first day
    // The calendar day of the last hit counted and its index: a log's
    // hits come a day at a time, so most hits skip the day's arithmetic.
    int32_t lastYear;
    int32_t lastMonth;
    int32_t lastMonthDay;  // 0: none yet
    int64_t lastDay;
};

// A zeroed tally of days days from firstDay; a failed allocation ends the
// process.
VisitorTally* NewVisitorTally(int32_t firstDay, int32_t days);

// The agent's part of a visitor's hash: HashText(agent, len, 0) of
// list_text_key.h (null as ""), the hash the browser list gives the same
// text, so that a hit counted in both hashes its agent once. len: the
// agent's length, at most 243.
uint32_t AgentHashOf(const char* agent, size_t len);

// The hash of a visitor: its host's HostKeyOf (host_key.h) and its
// agent's AgentHashOf.
uint64_t VisitorKey(uint64_t hostKey, uint32_t agentHash);

// A hit's day and visitor, worked out ahead of its counting so that the
// day's slot for it comes in meanwhile; day -1 for a day outside the tally.
// hostKey and agentHash: the hit's host's and agent's, as VisitorKey
// takes them.
struct VisitorAhead {
    int64_t day;
    uint64_t key;
};
VisitorAhead PrefetchVisitor(VisitorTally* tally, const HitRecord* hit, uint64_t hostKey,
                             uint32_t agentHash);

// Counts hit on its local calendar day: its hits and bytes, and its
// visitor when the day has not seen it. A hit of a day outside the tally
// is not counted. ahead is PrefetchVisitor(tally, hit), with no other hit
// counted in between.
void CountPrefetchedVisitor(VisitorTally* tally, const HitRecord* hit, const VisitorAhead& ahead);
// Both steps at once.
void CountVisitor(VisitorTally* tally, const HitRecord* hit);

// Adds *share, of the same days, to *into: the days' sets united, the hits
// and bytes added; a day into has not seen takes share's set as it stands.
// share is freed.
void AddVisitorTally(VisitorTally* into, VisitorTally* share);

// AddVisitorTally of count shares at once, the days shared out over up to
// threads threads (the days' sets are apart, and a set's union is the
// same in any order). Every share is freed.
void AddVisitorTallies(VisitorTally* into, VisitorTally* const* shares, int count, int threads);

// Frees tally and its sets; null is ignored.
void FreeVisitorTally(VisitorTally* tally);

}  // namespace tw
