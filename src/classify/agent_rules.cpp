// The agent rules: the browser family (with its major version) and the
// operating system a user agent names, read once per run from a
// plain-text file.
#include "classify/agent_rules.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classify/list_file.h"
#include "common/text.h"

namespace tw {

struct AgentRule {
    char match[kListFieldSize];  // lower case
    char versionAfter[kListFieldSize];
    char unless[kListFieldSize];
    uint8_t name;  // index into the names of its kind
};

struct RuleSet {
    std::vector<AgentRule> rules;
    std::vector<std::string> names;  // index - 1
};

// The rules of the run, process-wide: read once before the counting
// threads start and only read by them. AgentRulesReset empties them.
static RuleSet mFamilies;
static RuleSet mSystems;

static void AddRule(RuleSet* set, const char (&fields)[kListFileFields][kListFieldSize]);
static int NameIndex(RuleSet* set, const char* name);
static const AgentRule* FirstMatch(const RuleSet& set, const char* lower);
static uint16_t MajorAfter(const char* lower, const char* versionAfter);
static const char* NameOf(const RuleSet& set, int index);

int LoadAgentRules(const char* path) {
    AgentRulesReset();
    FILE* file = path != nullptr && path[0] != '\0' ? fopen(path, "r") : nullptr;
    if (file == nullptr) return 0;
    char fields[kListFileFields][kListFieldSize];
    while (ReadListFileLine(file, fields)) {
        if (EqualNoCase(fields[0], "family"))
            AddRule(&mFamilies, fields);
        else if (EqualNoCase(fields[0], "system"))
            AddRule(&mSystems, fields);
    }
    fclose(file);
    return static_cast<int>(mFamilies.rules.size() + mSystems.rules.size());
}

AgentFamily FamilyOfLowerAgent(const char* lower) {
    const AgentRule* rule = FirstMatch(mFamilies, lower);
    if (rule == nullptr) return AgentFamily{0, 0};
    return AgentFamily{rule->name, MajorAfter(lower, rule->versionAfter)};
}

uint8_t SystemOfLowerAgent(const char* lower) {
    const AgentRule* rule = FirstMatch(mSystems, lower);
    return rule != nullptr ? rule->name : 0;
}

const char* FamilyName(int index) {
    return NameOf(mFamilies, index);
}

const char* SystemName(int index) {
    return NameOf(mSystems, index);
}

void AgentRulesReset() {
    mFamilies = RuleSet();
    mSystems = RuleSet();
}

// fields: kind, match, name, version after, unless. A rule without a
// match or a name, or past the last name there is room for, is dropped.
static void AddRule(RuleSet* set, const char (&fields)[kListFileFields][kListFieldSize]) {
    if (fields[1][0] == '\0' || fields[2][0] == '\0') return;
    int name = NameIndex(set, fields[2]);
    if (name == 0) return;
    AgentRule rule;
    CopyText(rule.match, fields[1]);
    LowerAscii(rule.match);
    CopyText(rule.versionAfter, fields[3]);
    LowerAscii(rule.versionAfter);
    CopyText(rule.unless, fields[4]);
    LowerAscii(rule.unless);
    rule.name = static_cast<uint8_t>(name);
    set->rules.push_back(rule);
}

// The index of name in the set, added when new; 0 when there is no room.
static int NameIndex(RuleSet* set, const char* name) {
    for (size_t i = 0; i < set->names.size(); i++)
        if (set->names[i] == name) return static_cast<int>(i) + 1;
    if (static_cast<int>(set->names.size()) >= kMaxAgentNames) return 0;
    set->names.emplace_back(name);
    return static_cast<int>(set->names.size());
}

static const AgentRule* FirstMatch(const RuleSet& set, const char* lower) {
    for (const AgentRule& rule : set.rules) {
        if (strstr(lower, rule.match) == nullptr) continue;
        if (rule.unless[0] != '\0' && strstr(lower, rule.unless) != nullptr) continue;
        return &rule;
    }
    return nullptr;
}

// The digits after the first versionAfter in lower and any blanks (the
// list's fields are trimmed, so "MSIE 6.0" is read after "msie"); 0
// when there are none, when versionAfter is empty or when the number is
// kMajorVersions or more.
static uint16_t MajorAfter(const char* lower, const char* versionAfter) {
    if (versionAfter[0] == '\0') return 0;
    const char* p = strstr(lower, versionAfter);
    if (p == nullptr) return 0;
    p += strlen(versionAfter);
    while (*p == ' ') p++;
    int major = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        major = major * 10 + (*p - '0');
        if (major >= kMajorVersions) return 0;
    }
    return static_cast<uint16_t>(major);
}

static const char* NameOf(const RuleSet& set, int index) {
    if (index == 0) return "Other";
    if (index == kAgentRobotsRow) return "Robots";
    if (index < 1 || index > static_cast<int>(set.names.size())) return nullptr;
    return set.names[static_cast<size_t>(index - 1)].c_str();
}

}  // namespace tw
