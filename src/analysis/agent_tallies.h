// The counters of the robots, status-code, browser-family and system
// sections: fixed arrays by robot, status, family and system, one record
// per run and per thread's share, so that a hit costs no allocation.
#pragma once

#include <cstdint>

#include "classify/agent_rules.h"
#include "classify/robots.h"
#include "common/request.h"

namespace tw {

// Statuses 100 to 999 are counted by code; any other (none, 0, negative,
// larger) as kNoStatus.
constexpr int kStatusSlots = 1000;
constexpr int kNoStatus = 0;

// A robot's last hit: its time and its local calendar date.
struct LastVisit {
    int32_t time;  // 0: none
    int32_t year;
    int32_t month;
    int32_t day;
};

struct AgentTallies {
    // Every counted hit, as robot's or person's (the robots section's base).
    int32_t robotHits;
    int32_t peopleHits;
    int32_t robotCounts[kRobotSlots];
    int64_t robotBytes[kRobotSlots];
    LastVisit robotLast[kRobotSlots];
    int32_t statusHits;
    int32_t statusCounts[kStatusSlots];
    int64_t statusBytes[kStatusSlots];
    // Hits with an agent, by family (and major version) and by system.
    int32_t agentHits;
    int32_t familyCounts[kAgentNameSlots];
    int32_t versionCounts[kAgentNameSlots][kMajorVersions];
    int32_t systemCounts[kAgentNameSlots];
};

// Any section that needs a hit's agent verdict or status is on, or the
// robots filter is.
int AgentSectionsOn(const ReportRequest* req);
// A robots filter is on: robots or people are left out of the counts.
int RobotsFilterOn(const ReportRequest* req);

// A zeroed record; a failed allocation ends the process.
AgentTallies* NewAgentTallies();
// Adds *share to *into (a later visit wins the last visit; of two at the
// same second, the one already held).
void AddAgentTallies(AgentTallies* into, const AgentTallies* share);

}  // namespace tw
