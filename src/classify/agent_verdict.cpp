// What one user agent is, worked out once per distinct agent and thread:
// a log's agents are few next to its hits, and the robots list alone is a
// hundred substring searches of the agent.
#include "classify/agent_verdict.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "classify/agent_rules.h"
#include "classify/robots.h"
#include "common/alloc.h"
#include "common/request.h"

namespace tw {

// Slots of a thread's verdict memo, by the hash of the agent. A slot keeps
// the whole text, so that two agents never share a verdict.
constexpr int kMemoBits = 12;
constexpr size_t kMemoSlots = size_t{1} << kMemoBits;

struct MemoSlot {
    uint32_t hash;
    uint32_t len;  // 0: empty
    AgentVerdict verdict;
    char text[kFieldSize];
};

struct VerdictMemo {
    uint64_t generation;
    MemoSlot* slots;
    ~VerdictMemo() { free(slots); }
};

// Which loading of the tables the memos' verdicts belong to: process-wide,
// as the tables are; a memo of an older loading is emptied when used.
static std::atomic<uint64_t> mTablesGeneration{1};
static thread_local VerdictMemo tMemo;

static AgentVerdict ClassifyAgent(const char* agent, size_t len);
static uint32_t HashAgent(const char* text, size_t len);

AgentVerdict VerdictOfAgent(const char* agent, size_t len) {
    if (len > kFieldSize - 1) len = kFieldSize - 1;
    if (len == 0) return ClassifyAgent(agent, len);
    VerdictMemo& memo = tMemo;
    uint64_t generation = mTablesGeneration.load(std::memory_order_relaxed);
    if (memo.slots == nullptr)
        memo.slots = static_cast<MemoSlot*>(CheckedCalloc(kMemoSlots, sizeof(MemoSlot)));
    if (memo.generation != generation) {
        for (size_t i = 0; i < kMemoSlots; i++) memo.slots[i].len = 0;
        memo.generation = generation;
    }
    uint32_t hash = HashAgent(agent, len);
    MemoSlot& slot = memo.slots[hash >> (32 - kMemoBits)];
    if (slot.len == len && slot.hash == hash && memcmp(slot.text, agent, len) == 0)
        return slot.verdict;
    slot.verdict = ClassifyAgent(agent, len);
    slot.hash = hash;
    slot.len = static_cast<uint32_t>(len);
    memcpy(slot.text, agent, len);
    return slot.verdict;
}

void LoadAgentTables(const char* robotsPath, const char* agentRulesPath) {
    LoadRobots(robotsPath);
    LoadAgentRules(agentRulesPath);
    mTablesGeneration.fetch_add(1, std::memory_order_relaxed);
}

void AgentTablesReset() {
    RobotsReset();
    AgentRulesReset();
    mTablesGeneration.fetch_add(1, std::memory_order_relaxed);
}

// A robot's family and system are its own rows, whatever its agent names.
static AgentVerdict ClassifyAgent(const char* agent, size_t len) {
    char lower[kFieldSize];
    for (size_t i = 0; i < len; i++) {
        char c = agent[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[len] = '\0';
    AgentVerdict verdict = {0, 0, 0, 0};
    verdict.robot = static_cast<uint16_t>(RobotOfLowerAgent(lower, len));
    if (verdict.robot != kNotRobot) {
        verdict.family = kAgentRobotsRow;
        verdict.system = kAgentRobotsRow;
        return verdict;
    }
    AgentFamily family = FamilyOfLowerAgent(lower);
    verdict.family = family.family;
    verdict.major = family.major;
    verdict.system = SystemOfLowerAgent(lower);
    return verdict;
}

// Eight bytes at a time: this runs once per hit.
static uint32_t HashAgent(const char* text, size_t len) {
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ len;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t word;
        memcpy(&word, text + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    memcpy(&tail, text + i, len - i);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

}  // namespace tw
