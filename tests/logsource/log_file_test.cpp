// The block reader over one piece of a log: where it starts and stops, and
// how far the lines it gave reach.
#include "logsource/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../support/files.h"

namespace tw {
namespace {

class LogFileRangeTest : public ::testing::Test {
   protected:
    void SetUp() override {
        char dir[] = "/tmp/tw_logfile_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        path = folder + "/access.log";
        LogFileReset(&log);
        LogLineReset(&line);
    }
    void TearDown() override {
        LogFileClose(&log);
        LogLineRelease(&line);
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string Next() {
        return LogFileReadLine(&log, &line) != 0 ? std::string(line.text) : std::string("<end>");
    }
    int64_t Read() const {
        return static_cast<int64_t>(log.bytesRead.high) * 1000000000 + log.bytesRead.low;
    }
    std::string folder;
    std::string path;
    LogFile log;
    LogLine line;
};

TEST_F(LogFileRangeTest, PieceEndsAtItsLengthAndTellsWhatItsLinesTook) {
    // Offsets: "aa\n" 0-2, "bbb\r\n" 3-7, "cc\n" 8-10, "d" 11.
    WriteFile(path, "aa\nbbb\r\ncc\nd");
    ASSERT_TRUE(LogFileOpenRange(&log, path.c_str(), 3, 8));
    EXPECT_EQ(Next(), "bbb");
    EXPECT_EQ(LogFileConsumed(&log), 4);  // the CR; the LF is left for the next line
    EXPECT_EQ(Next(), "cc");
    EXPECT_EQ(LogFileConsumed(&log), 8);
    EXPECT_EQ(Next(), "<end>");
    EXPECT_EQ(Read(), 8);

    // Length -1 reads to the end; the last line needs no line end.
    ASSERT_TRUE(LogFileOpenRange(&log, path.c_str(), 11, -1));
    EXPECT_EQ(Next(), "d");
    EXPECT_EQ(LogFileConsumed(&log), 1);
    EXPECT_EQ(Next(), "<end>");

    // A whole file through the ordinary opening is not limited by a piece
    // read before.
    ASSERT_TRUE(LogFileOpen(&log, path.c_str()));
    for (const char* expected : {"aa", "bbb", "cc", "d", "<end>"}) EXPECT_EQ(Next(), expected);
}

TEST_F(LogFileRangeTest, CompressedOrMissingLogsAreRefused) {
    WriteFile(path, std::string("\x1f\x8b\x08\x00", 4) + std::string(20, '\0'));
    EXPECT_FALSE(LogFileOpenRange(&log, path.c_str(), 0, 10));
    EXPECT_FALSE(LogFileOpenRange(&log, (folder + "/none.log").c_str(), 0, 10));
}

}  // namespace
}  // namespace tw
