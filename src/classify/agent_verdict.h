// What one user agent is: a robot of the list, the browser family and
// version and the operating system it names, worked out once per distinct
// agent and thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

struct AgentVerdict {
    uint16_t robot;  // kNotRobot, a robot's index or kOtherRobot
    uint8_t family;  // agent_rules.h indexes
    uint8_t system;
    uint16_t major;  // the family's major version; 0: none
};

// The verdict of the len characters of agent (at most 243 read) under the
// robots list and agent rules loaded. The last verdicts of this thread are
// kept by the agent's text, so an agent seen before costs a hash and a
// comparison; LoadAgentTables makes every kept verdict stale.
AgentVerdict VerdictOfAgent(const char* agent, size_t len);

// Loads the robots list and the agent rules of a run (LoadRobots,
// LoadAgentRules), before any thread asks for a verdict.
void LoadAgentTables(const char* robotsPath, const char* agentRulesPath);

// The tables emptied and every kept verdict stale (the program's one reset).
void AgentTablesReset();

}  // namespace tw
