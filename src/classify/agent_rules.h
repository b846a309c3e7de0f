// The agent rules: the browser family (with its major version) and the
// operating system a user agent names, read once per run from a
// plain-text file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Distinct family and system names past the first kMaxAgentNames are
// ignored, and so are their rules. Index 0 of each is "Other" (no rule
// matched); the named ones follow from 1; kAgentRobotsRow is the row of
// the robots, whatever their agent says. Counters indexed by family or
// system have kAgentNameSlots entries.
constexpr int kMaxAgentNames = 62;
constexpr int kAgentRobotsRow = kMaxAgentNames + 1;
constexpr int kAgentNameSlots = kMaxAgentNames + 2;
// Major versions from 1 to kMajorVersions - 1 are told apart; 0 is "no
// version", which a larger number also gives.
constexpr int kMajorVersions = 1000;

struct AgentFamily {
    uint8_t family;
    uint16_t major;
};

// Reads the rules at path, replacing the ones held. A line is
// "family | match | name | version after | unless" or "system | match |
// name"; matches compare ignoring ASCII case, the first rule of each kind
// that matches decides, and a family rule whose unless text the agent
// holds does not match. The major version is the number right after the
// version text. An empty path or a file that cannot be opened leaves no
// rules (every agent is "Other"). Returns the rules read.
int LoadAgentRules(const char* path);

// The family and system of an agent in lower case (lower, terminated).
AgentFamily FamilyOfLowerAgent(const char* lower);
uint8_t SystemOfLowerAgent(const char* lower);

// The names by index: "Other" for 0, "Robots" for kAgentRobotsRow, null
// for an index without a name.
const char* FamilyName(int index);
const char* SystemName(int index);

// No rules (the program's one reset).
void AgentRulesReset();

}  // namespace tw
