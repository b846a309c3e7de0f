// The robots list and the agent rules as shipped: each robot of the list
// named by its documented agent, the word rule of the unnamed ones, and
// the families and systems of real browsers.
#include "classify/robots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../support/reset_fixture.h"
#include "classify/agent_rules.h"
#include "classify/agent_verdict.h"

namespace tw {
namespace {

// The names of the two lists are appended straight to this prefix, so it has to end in a slash.
// The tests read the example files themselves, not copies among the test data, so an edit to those
// files can change the results here.
const std::string kShipped = std::string(TW_TEST_DATA_DIR) + "/../../examples/";

// The agent tables are state shared by the whole process, so each test gets a fresh load and drops
// it again. The base fixture is set up first and torn down last, so the tables are loaded and
// reset inside its span.
class RobotsTest : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        LoadAgentTables((kShipped + "Robots").c_str(), (kShipped + "AgentRules").c_str());
    }
    void TearDown() override {
        AgentTablesReset();
        ResetFixture::TearDown();
    }
};

// The length comes from strlen, so the agent must be a terminated, non-null string.
AgentVerdict Verdict(const char* agent) {
    return VerdictOfAgent(agent, strlen(agent));
}

// An index that RobotAt answers with null becomes "-". The string comparisons thus get a real
// string, and a fixture line that names "-" states that its agent is no robot.
const char* RobotName(const AgentVerdict& verdict) {
    const Robot* robot = RobotAt(verdict.robot);
    return robot != nullptr ? robot->name : "-";
}

TEST_F(RobotsTest, EveryAgentOfTheFixtureIsTheRobotItNames) {
    FILE* file = fopen((std::string(TW_TEST_DATA_DIR) + "/agents_data/agents.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    // A fixture line has to fit here with its newline and terminator. fgets would hand over a
    // longer one in pieces, and the second piece would be read as a line of its own.
    char line[1024];
    int agents = 0;
    while (fgets(line, sizeof line, file) != nullptr) {
        // Only a '#' in the first column marks a comment. An empty line is not skipped and fails
        // at the tab check below.
        if (line[0] == '#') continue;
        // strcspn stops at the first carriage return or newline, so both kinds of line ending are
        // removed. On a last line without either it gives the index of the terminator, and the
        // write changes nothing.
        line[strcspn(line, "\r\n")] = '\0';
        // The first tab separates the expected robot name from the agent. Overwriting it with a
        // terminator makes two strings of the one buffer, and any later tab stays part of the
        // agent.
        char* tab = strchr(line, '\t');
        ASSERT_NE(tab, nullptr) << line;
        *tab = '\0';
        const char* agent = tab + 1;
        EXPECT_STREQ(RobotName(Verdict(agent)), line) << agent;
        agents++;
    }
    fclose(file);
    // A loop over an emptied or shortened fixture would pass without checking much, so the count
    // sets a floor.
    EXPECT_GE(agents, 60);
}

// One agent or so stands for each kind. The last, "SomethingBot/1.0", shows that an agent caught
// only by the word rule still gets a robot entry, with the kind kOther and an empty, non-null
// operator name.
TEST_F(RobotsTest, KindsAndOperatorsComeFromTheList) {
    struct Case {
        const char* agent;
        RobotKind kind;
        const char* operatorName;
    } cases[] = {
        {"Mozilla/5.0 (compatible; Googlebot/2.1)", RobotKind::kSearchEngine, "Google"},
        {"compatible; GPTBot/1.2; +https://openai.com/gptbot", RobotKind::kAiCrawler, "OpenAI"},
        {"compatible; ChatGPT-User/1.0", RobotKind::kAiAssistant, "OpenAI"},
        {"Mozilla/5.0 (compatible; AhrefsBot/7.0)", RobotKind::kSeoTool, "Ahrefs"},
        {"UptimeRobot/2.0", RobotKind::kMonitor, "UptimeRobot"},
        {"curl/8.5.0", RobotKind::kLibrary, "curl project"},
        {"SomethingBot/1.0", RobotKind::kOther, ""},
    };
    for (const Case& c : cases) {
        const Robot* robot = RobotAt(Verdict(c.agent).robot);
        // This has to be an assertion that ends the test, because the next lines read through the
        // pointer.
        ASSERT_NE(robot, nullptr) << c.agent;
        EXPECT_EQ(robot->kind, c.kind) << c.agent;
        EXPECT_STREQ(robot->operatorName, c.operatorName) << c.agent;
    }
    EXPECT_STREQ(RobotKindText(RobotKind::kAiAssistant), "AI assistant fetch");
}

// Many agents carry the marks of several browsers, so the cases pin which mark wins. The Edge and
// Opera agents also say Chrome and Safari, and Opera must report 105 from OPR/, not 119 from
// Chrome/. Safari takes 17 from Version/, not 605 from its own mark, and the Trident agent takes
// 11 from rv:, not 7. A robot that also claims Chrome/120 on Windows comes out as "Robots" for
// both family and system, with major 0.
TEST_F(RobotsTest, FamiliesVersionsAndSystems) {
    struct Case {
        const char* agent;
        const char* family;
        int major;
        const char* system;
    } cases[] = {
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.0.0 Safari/537.36",
         "Chrome", 120, "Windows 10 or 11"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91",
         "Edge", 120, "Windows 10 or 11"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/119.0.0.0 Safari/537.36 OPR/105.0.0.0",
         "Opera", 105, "Windows 10 or 11"},
        {"Mozilla/5.0 (Windows NT 6.1; WOW64; rv:27.0) Gecko/20100101 Firefox/27.0", "Firefox", 27,
         "Windows 7"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
         "Gecko) Version/17.2 Safari/605.1.15",
         "Safari", 17, "macOS"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, "
         "like Gecko) CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1",
         "Chrome", 120, "iOS"},
        {"Mozilla/5.0 (iPad; CPU OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Version/17.2 Mobile/15E148 Safari/604.1",
         "Safari", 17, "iPadOS"},
        {"Mozilla/5.0 (Linux; Android 13; SAMSUNG SM-S918B) AppleWebKit/537.36 (KHTML, like "
         "Gecko) SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36",
         "Samsung Internet", 23, "Android"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/118.0.0.0 YaBrowser/23.11.0.0 Safari/537.36",
         "Yandex Browser", 23, "Windows 10 or 11"},
        {"Mozilla/5.0 (Linux; U; Android 8.1.0; en-US) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Version/4.0 Chrome/57.0.2987.108 UCBrowser/13.4.0.1306 Mobile Safari/537.36",
         "UC Browser", 13, "Android"},
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)", "Internet Explorer", 6,
         "Windows XP"},
        {"Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko", "Internet Explorer", 11,
         "Windows 7"},
        {"Mozilla/4.7 [en] (X11; I; Linux 2.2.12 i686)", "Netscape-era", 4, "Linux"},
        {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.0.0 Safari/537.36",
         "Chrome", 120, "ChromeOS"},
        {"Mozilla/5.0 (X11; FreeBSD amd64; rv:121.0) Gecko/20100101 Firefox/121.0", "Firefox", 121,
         "BSD"},
        {"Lynx/2.8.9rel.1 libwww-FM/2.14", "Other", 0, "Other"},
        {"Mozilla/5.0 (compatible; Googlebot/2.1) Chrome/120 (Windows NT 10.0)", "Robots", 0,
         "Robots"},
    };
    for (const Case& c : cases) {
        AgentVerdict verdict = Verdict(c.agent);
        EXPECT_STREQ(FamilyName(verdict.family), c.family) << c.agent;
        EXPECT_EQ(verdict.major, c.major) << c.agent;
        EXPECT_STREQ(SystemName(verdict.system), c.system) << c.agent;
    }
}

// A verdict kept by this thread belongs to its loading of the tables.
TEST_F(RobotsTest, ANewLoadingMakesKeptVerdictsStale) {
    // The same agent is asked on the same thread before and after the second load, so a verdict
    // kept from the first load would show up as a second "GPTBot". The answer "Other robot" also
    // shows that the word rule works without an entry for that agent in the list.
    EXPECT_STREQ(RobotName(Verdict("GPTBot/1.2")), "GPTBot");
    LoadAgentTables("", "");
    EXPECT_STREQ(RobotName(Verdict("GPTBot/1.2")), "Other robot");
    EXPECT_STREQ(FamilyName(Verdict("Firefox/120").family), "Other");
}

}  // namespace
}  // namespace tw
