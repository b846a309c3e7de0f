// The counters of the Virtual Hosts section: hits and bytes per host in a
// small open-addressed table, one per run and per thread's share. A log
// names few hosts next to its hits, so the table grows only when a new
// host arrives and a hit costs no allocation.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// One host's counters; an empty name marks a free slot.
struct VhostEntry {
    int32_t hits;
    int64_t bytes;
    char name[kFieldSize];  // lower case, at most 243 characters
};

struct VhostTally {
    VhostEntry* slots;  // capacity slots, a power of two
    uint32_t capacity;
    uint32_t used;
};

// The section is asked for.
int VhostSectionOn(const ReportRequest* req);

// An empty table; a failed allocation ends the process.
VhostTally* NewVhostTally();
// Counts one hit of bytes for the host, compared and kept in lower case
// (cut at 243 characters). A null or empty host is not counted.
void CountVhost(VhostTally* tally, const char* host, uint32_t bytes);
// Adds every host of *share to *into; the order of merges changes nothing.
void AddVhostTally(VhostTally* into, const VhostTally* share);
// Frees the table and its slots; null is allowed.
void FreeVhostTally(VhostTally* tally);

}  // namespace tw
