// What the summary file holds and when its entries are trusted: the
// identity of each dated file, the older format, logs that could not be
// read, and dates chosen by one request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "../support/files.h"
#include "fixture.h"

namespace tw {
namespace {

// Long ago, so that a file written by the test afterwards has another time.
constexpr time_t kOldMtime = 1000000000;

class SummaryFileTest : public LogFolderTest {
   protected:
    SummaryFileTest() : LogFolderTest("tw_summary", "*.log") {}
    // Lists the logs for October 2000 as name:size:first:last.
    std::vector<std::string> Open() {
        LogSourceUninit(source);
        Init(&req, LocalTime(2000, 10, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        std::vector<std::string> items;
        for (const LogSummaryItem* i = LogSourceLogList(source); i != nullptr; i = i->next) {
            items.push_back(std::string(i->path).substr(dir.size() + 1) + ":" +
                            std::to_string(i->size) + ":" + std::to_string(i->firstTime) + ":" +
                            std::to_string(i->lastTime));
        }
        return items;
    }
    std::string Item(const std::string& name, const std::string& text, int firstDay, int lastDay) {
        return name + ":" + std::to_string(text.size()) + ":" +
               std::to_string(LocalTime(2000, 10, firstDay, 1)) + ":" +
               std::to_string(LocalTime(2000, 10, lastDay, 1));
    }
    std::string P(const std::string& name) { return dir + "/" + name; }
    std::string Summary() { return ReadFile(P("s_log.TWS")); }
};

TEST_F(SummaryFileTest, RotationOfEqualSizesDatesTheRenamedLogsAgain) {
    // Steady traffic: every day's log has the same size, and rotation
    // renames one over the other.
    std::string day2 = ClfLine(2, 1, "/a");
    std::string day5 = ClfLine(5, 1, "/b");
    std::string day9 = ClfLine(9, 1, "/c");
    ASSERT_EQ(day2.size(), day5.size());
    WriteFile(P("access.log"), day5);
    WriteFile(P("access.1.log"), day2);
    SetMtime(P("access.log"), kOldMtime);
    SetMtime(P("access.1.log"), kOldMtime);
    EXPECT_EQ(Open(), (std::vector<std::string>{Item("access.1.log", day2, 2, 2),
                                                Item("access.log", day5, 5, 5)}));
    ASSERT_EQ(rename(P("access.log").c_str(), P("access.1.log").c_str()), 0);
    WriteFile(P("access.log"), day9);
    EXPECT_EQ(Open(), (std::vector<std::string>{Item("access.1.log", day5, 5, 5),
                                                Item("access.log", day9, 9, 9)}));
    // A file rewritten in place with another time is dated again as well.
    WriteFile(P("access.log"), day2);
    SetMtime(P("access.log"), kOldMtime + 1);
    EXPECT_EQ(Open()[1], Item("access.log", day2, 2, 2));
}

TEST_F(SummaryFileTest, OlderFormatIsReadAndRewritten) {
    std::string log = ClfLine(2, 1, "/a");
    std::string hidden = ClfLine(4, 1, "/h");
    std::string empty = "";
    WriteFile(P("a.log"), log);
    WriteFile(P("hidden.log"), hidden);
    WriteFile(P("empty.log"), empty);
    // The older format knew the size alone: dates only it holds show that
    // its entry is trusted. An entry with a size and no dates may be a log
    // whose one failed open the older format kept for good: dated again.
    std::string stale = std::to_string(LocalTime(2000, 10, 20, 1));
    WriteFile(P("s_log.TWS"), "!Version=1.5\n!Year0=1970\n" + std::to_string(log.size()) + "," +
                                  stale + "," + stale + "," + P("a.log") + "\n" +
                                  std::to_string(hidden.size()) + ",0,0," + P("hidden.log") +
                                  "\n0,0,0," + P("empty.log") + "\n");
    std::vector<std::string> want{"a.log:" + std::to_string(log.size()) + ":" + stale + ":" + stale,
                                  Item("hidden.log", hidden, 4, 4), "empty.log:0:0:0"};
    EXPECT_EQ(Open(), want);
    std::string text = Summary();
    EXPECT_NE(text.find("\n!Version=1.6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + std::to_string(log.size()) + "," + stale + "," + stale + "," +
                        SummaryIdentity(P("a.log")) + "," + P("a.log") + "\n"),
              std::string::npos)
        << text;
    // Written once in the current format, the summary stands as it is.
    EXPECT_EQ(Open(), want);
    EXPECT_EQ(Summary(), text);
}

TEST_F(SummaryFileTest, LogOfFourGibibytesIsListedAndKept) {
    // Sparse: a dated line at each end of exactly 4 GiB, zeros between.
    constexpr off_t kSize = off_t{1} << 32;
    std::string first = ClfLine(2, 1, "/first");
    std::string last = "\n" + ClfLine(6, 1, "/last");
    int fd = open(P("big.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    bool written =
        pwrite(fd, first.data(), first.size(), 0) == static_cast<ssize_t>(first.size()) &&
        pwrite(fd, last.data(), last.size(), kSize - static_cast<off_t>(last.size())) ==
            static_cast<ssize_t>(last.size());
    close(fd);
    if (!written) GTEST_SKIP() << "no room for a sparse file of 4 GiB here";
    std::string want = "big.log:4294967296:" + std::to_string(LocalTime(2000, 10, 2, 1)) + ":" +
                       std::to_string(LocalTime(2000, 10, 6, 1));
    EXPECT_EQ(Open(), std::vector<std::string>{want});
    EXPECT_NE(Summary().find("\n4294967296,"), std::string::npos) << Summary();
    std::string text = Summary();
    EXPECT_EQ(Open(), std::vector<std::string>{want});
    EXPECT_EQ(Summary(), text);  // trusted: not dated nor written again
    LogStep step;
    ASSERT_EQ(LogSourceNextLogItem(source, &step), 1);
    EXPECT_EQ(step.kind, kLogStepInRange);
    EXPECT_EQ(step.opened, 1);
}

TEST_F(SummaryFileTest, DatesOfAFormsSettingsStayOutOfTheSummary) {
    // A comma log's dates read by the date order in force: 10/2/00 is
    // 10 February for a visitor's DMY, 2 October for the site.
    std::string line =
        "192.0.2.1, -, 10/2/00, 10:00:00, W3SVC1, WWW, 192.0.2.9, 10, 100, 200, 200, 0, GET, "
        "/a.html, -,\n";
    WriteFile(P("iis.log"), line);
    std::string size = std::to_string(line.size());
    for (const std::string key : {"dateformat", "logformat", "fixgmt"}) {
        settings = LogSourceSettings{};
        if (key == "dateformat")
            SetDateOrder(&settings, "DMY", kLevelForm);
        else if (key == "logformat")
            SetSiteLogFormat(&settings, "T2u", kLevelForm);
        else
            SetFixGmt(&settings, "1", kLevelForm);
        std::string feb10 = std::to_string(LocalTime(2000, 2, 10, 10));
        std::vector<std::string> listed = Open();
        ASSERT_EQ(listed.size(), 1u) << key;
        if (key == "dateformat") {
            EXPECT_EQ(listed[0], "iis.log:" + size + ":" + feb10 + ":" + feb10);
        }
        EXPECT_EQ(access(P("s_log.TWS").c_str(), F_OK), -1) << key;
    }
    // The administrator's report then dates the log by the site's order,
    // and its dates are the ones kept.
    settings = LogSourceSettings{};
    std::string oct2 = std::to_string(LocalTime(2000, 10, 2, 10));
    std::string site = "iis.log:" + size + ":" + oct2 + ":" + oct2;
    EXPECT_EQ(Open(), std::vector<std::string>{site});
    EXPECT_NE(Summary().find("," + P("iis.log") + "\n"), std::string::npos);
    EXPECT_EQ(Open(), std::vector<std::string>{site});
}

TEST_F(SummaryFileTest, ForgedDatesDoNotMoveALogOutOfItsRange) {
    // A forwarded-for list in the client field holds whatever a visitor
    // sent: a date of 2037 in the first line, of 1999 in the last one.
    std::string first =
        "[01/Jan/2037:00:00:00 +0000], 203.0.113.5 - - [02/Oct/2000:01:00:00 +0000] "
        "\"GET /f HTTP/1.0\" 200 5\n";
    std::string last =
        "[01/Jan/1999:00:00:00 +0000], 203.0.113.5 - - [06/Oct/2000:01:00:00 +0000] "
        "\"GET /l HTTP/1.0\" 200 5\n";
    std::string text = first + ClfLine(3, 1, "/a") + ClfLine(5, 1, "/b") + last;
    WriteFile(P("access.log"), text);
    // The dates are read from the date field, where the forged text never
    // stands: the log runs from its first line's request to its last one's.
    EXPECT_EQ(Open(), std::vector<std::string>{"access.log:" + std::to_string(text.size()) + ":" +
                                               std::to_string(LocalTime(2000, 10, 2, 1)) + ":" +
                                               std::to_string(LocalTime(2000, 10, 6, 1))});
}

}  // namespace
}  // namespace tw
