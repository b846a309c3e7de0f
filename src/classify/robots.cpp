// The robots list: which user agents are robots, by name, operator and
// kind, read once per run from a plain-text file.
//
// A line is "match | name | operator | kind"; the match is a piece of the
// agent, compared ignoring ASCII case, and the first line that matches
// decides, so a list names its more particular agents (Googlebot-Image)
// before the ones they contain (Googlebot).
#include "classify/robots.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "classify/list_file.h"
#include "common/text.h"

namespace tw {

static const char* const kKindTexts[] = {
    "search engine", "AI crawler",  "AI assistant fetch", "SEO tool",
    "monitor",       "feed reader", "library or script",  "other",
};
constexpr int kKinds = static_cast<int>(sizeof kKindTexts / sizeof kKindTexts[0]);

// The list of the run, process-wide: it is read once before the counting
// threads start and only read by them. RobotsReset empties it.
static std::vector<Robot> mRobots;
static const Robot kOtherRobotEntry = {"", "Other robot", "", RobotKind::kOther};

static RobotKind KindOfText(const char* text);
static int SaysRobot(const char* lower, size_t len);
static int WordSaysRobot(const char* word, size_t len);
static int EndsWith(const char* word, size_t len, const char* tail);

int LoadRobots(const char* path) {
    mRobots.clear();
    FILE* file = path != nullptr && path[0] != '\0' ? fopen(path, "r") : nullptr;
    if (file == nullptr) return 0;
    char fields[kListFileFields][kListFieldSize];
    while (static_cast<int>(mRobots.size()) < kMaxRobots && ReadListFileLine(file, fields)) {
        if (fields[0][0] == '\0' || fields[1][0] == '\0') continue;
        Robot robot;
        CopyText(robot.match, fields[0]);
        LowerAscii(robot.match);
        CopyText(robot.name, fields[1]);
        CopyText(robot.operatorName, fields[2]);
        robot.kind = KindOfText(fields[3]);
        mRobots.push_back(robot);
    }
    fclose(file);
    return static_cast<int>(mRobots.size());
}

int RobotCount() {
    return static_cast<int>(mRobots.size());
}

const Robot* RobotAt(int index) {
    if (index == kOtherRobot) return &kOtherRobotEntry;
    if (index < 1 || index > RobotCount()) return nullptr;
    return &mRobots[static_cast<size_t>(index - 1)];
}

const char* RobotKindText(RobotKind kind) {
    int i = static_cast<int>(kind);
    return i >= 0 && i < kKinds ? kKindTexts[i] : kKindTexts[kKinds - 1];
}

int RobotOfLowerAgent(const char* lower, size_t len) {
    for (size_t i = 0; i < mRobots.size(); i++)
        if (strstr(lower, mRobots[i].match) != nullptr) return static_cast<int>(i) + 1;
    return SaysRobot(lower, len) ? kOtherRobot : kNotRobot;
}

void RobotsReset() {
    mRobots.clear();
    mRobots.shrink_to_fit();
}

// An unknown kind is "other", so that a new word in a list still counts.
static RobotKind KindOfText(const char* text) {
    for (int i = 0; i < kKinds; i++)
        if (EqualNoCase(text, kKindTexts[i])) return static_cast<RobotKind>(i);
    return RobotKind::kOther;
}

// A word is a run of ASCII letters, so "robots.txt" says nothing. A word
// that only happens to end in "bot" (a phone called "Cubot") is taken for
// a robot's: a wart, the price of catching the many robots named FooBot.
static int SaysRobot(const char* lower, size_t len) {
    size_t start = 0;
    for (size_t i = 0; i <= len; i++) {
        char c = i < len ? lower[i] : '\0';
        if (c >= 'a' && c <= 'z') continue;
        if (i > start && WordSaysRobot(lower + start, i - start)) return 1;
        start = i + 1;
    }
    return 0;
}

static int WordSaysRobot(const char* word, size_t len) {
    if (len == 5 && memcmp(word, "slurp", 5) == 0) return 1;
    return EndsWith(word, len, "bot") || EndsWith(word, len, "spider") ||
           EndsWith(word, len, "crawler") || EndsWith(word, len, "crawl");
}

static int EndsWith(const char* word, size_t len, const char* tail) {
    size_t tailLen = strlen(tail);
    return len >= tailLen && memcmp(word + len - tailLen, tail, tailLen) == 0;
}

}  // namespace tw
