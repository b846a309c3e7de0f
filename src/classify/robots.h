// The robots list: which user agents are robots, by name, operator and
// kind, read once per run from a plain-text file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// What a robot does, as the list's fourth field names it.
enum class RobotKind {
    kSearchEngine,
    kAiCrawler,
    kAiAssistant,
    kSeoTool,
    kMonitor,
    kFeedReader,
    kLibrary,
    kOther,
};

// Widths of a line's fields, terminator counted; longer fields are cut.
constexpr int kRobotMatchSize = 64;
constexpr int kRobotNameSize = 64;
constexpr int kRobotOperatorSize = 64;
// Lines after the first kMaxRobots are ignored.
constexpr int kMaxRobots = 1024;

// A robot's index: kNotRobot for a person, 1 to RobotCount() for the line
// of the list that matched, kOtherRobot for an agent that only says it is
// one. Counters indexed by robot have kRobotSlots entries.
constexpr int kNotRobot = 0;
constexpr int kOtherRobot = kMaxRobots + 1;
constexpr int kRobotSlots = kMaxRobots + 2;

struct Robot {
    char match[kRobotMatchSize];  // lower case
    char name[kRobotNameSize];
    char operatorName[kRobotOperatorSize];
    RobotKind kind;
};

// Reads the list at path, replacing the one held: lines "match | name |
// operator | kind", '#' lines and blank lines skipped, a line without a
// name ignored. An empty path or a file that cannot be opened leaves an
// empty list (every robot is then an "Other robot"). Returns the entries.
int LoadRobots(const char* path);
int RobotCount();
// The robot of index (1 to RobotCount(), or kOtherRobot); null otherwise.
const Robot* RobotAt(int index);
// "search engine", "AI crawler", ...; the list's words for the kinds.
const char* RobotKindText(RobotKind kind);

// The robot of an agent given in lower case (lower, len characters): the
// first line whose match it contains, else kOtherRobot when a word of it
// is or ends in "bot", "spider", "crawler" or "crawl", or is "slurp",
// else kNotRobot.
int RobotOfLowerAgent(const char* lower, size_t len);

// The list emptied (the program's one reset).
void RobotsReset();

}  // namespace tw
