// The counters of the robots, status-code, browser-family and system
// sections, and their merge.
#include "analysis/agent_tallies.h"

#include "common/alloc.h"

namespace tw {

// Holds the counters behind the robots, status-code, browser-family and system sections in one
// fixed-size record. The two predicates tell from the request whether such counting is needed,
// NewAgentTallies makes a zeroed record, and AddAgentTallies sums one record into another, leaving
// the source unchanged and still owned by the caller.
int AgentSectionsOn(const ReportRequest* req) {
    return req->robots.enabled || req->statusCodes.enabled || req->browserFamilies.enabled ||
           req->systems.enabled || RobotsFilterOn(req);
}

int RobotsFilterOn(const ReportRequest* req) {
    return req->robotsExcluded || req->robotsOnly;
}

AgentTallies* NewAgentTallies() {
    return static_cast<AgentTallies*>(CheckedCalloc(1, sizeof(AgentTallies)));
}

void AddAgentTallies(AgentTallies* into, const AgentTallies* share) {
    into->robotHits += share->robotHits;
    into->peopleHits += share->peopleHits;
    for (int i = 0; i < kRobotSlots; i++) {
        into->robotCounts[i] += share->robotCounts[i];
        into->robotBytes[i] += share->robotBytes[i];
        // The whole record is copied, so the date stays with its time. A time of 0 means no visit
        // and never replaces one.
        if (share->robotLast[i].time > into->robotLast[i].time)
            into->robotLast[i] = share->robotLast[i];
    }
    into->statusHits += share->statusHits;
    for (int i = 0; i < kStatusSlots; i++) {
        into->statusCounts[i] += share->statusCounts[i];
        into->statusBytes[i] += share->statusBytes[i];
    }
    into->agentHits += share->agentHits;
    for (int i = 0; i < kAgentNameSlots; i++) {
        into->familyCounts[i] += share->familyCounts[i];
        into->systemCounts[i] += share->systemCounts[i];
        // A family without hits is taken to have no version counts, which saves walking its row.
        // The system count must be added before this, as index i there means an unrelated system.
        if (share->familyCounts[i] == 0) continue;
        for (int v = 0; v < kMajorVersions; v++)
            into->versionCounts[i][v] += share->versionCounts[i][v];
    }
}

}  // namespace tw
