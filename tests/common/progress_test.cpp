/*
 * Drives the progress line with chosen clock values and compares what reaches a memory stream. The
 * state under test outlives a single call: ProgressStartOn arms it with a stream, two conditions
 * and a start time in milliseconds, the update calls may then write, and ProgressEnd wipes the
 * line and disarms it. ProgressUpdateAt takes the time as an argument, so the throttle is tested
 * without waiting, while ProgressUpdate counts calls and reads the real clock rarely. Reader
 * threads add to shared totals instead, which the main thread shows.
 */
#include "common/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tw {
namespace {

// Captures what the progress line writes, in a memory stream.
class ProgressTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ProgressReset();
        stream_ = open_memstream(&buf_, &len_);
        ASSERT_NE(stream_, nullptr);
    }
    // The progress state lets go of the stream before it is closed, and the buffer is freed last
    // because fclose may still update it.
    void TearDown() override {
        ProgressReset();
        fclose(stream_);
        free(buf_);
    }
    // Returns everything written since SetUp, not since the last call, so tests compare whole
    // histories or growing sizes.
    std::string Written() {
        fflush(stream_);
        return std::string(buf_, len_);
    }
    static SuperLong Bytes(uint32_t high, uint32_t low) { return SuperLong{high, low}; }

    FILE* stream_ = nullptr;
    char* buf_ = nullptr;
    size_t len_ = 0;
};

TEST_F(ProgressTest, SilentUnlessCommandLineOnATerminal) {
    struct Case {
        const char* label;
        int isTerminal;
        int commandLine;
    } cases[] = {
        {"CGI run on a terminal", 1, 0},
        {"command line, stderr redirected", 0, 1},
        {"CGI run, stderr redirected", 0, 0},
    };
    for (const Case& c : cases) {
        ProgressStartOn(stream_, c.isTerminal, c.commandLine, 0);
        ProgressUpdateAt(3, Bytes(0, 5000000), 1000, 5000);
        // Three full rounds of the call counter, so an armed line would have reached the clock.
        for (int i = 0; i < 3 * kProgressCallsPerClock; i++) ProgressUpdate(3, Bytes(0, 1), i);
        ProgressEnd();
        EXPECT_EQ(Written(), "") << c.label;
    }
}

TEST_F(ProgressTest, NeverWritesToStandardOutput) {
    ProgressStartOn(stdout, 1, 1, 0);
    // Would write if armed; the stream is stdout, so it must stay disarmed.
    ProgressUpdateAt(1, Bytes(0, 0), 1, 5000);
    ProgressEnd();
    ProgressStartOn(stream_, 1, 1, 0);
    ProgressUpdateAt(1, Bytes(0, 0), 1, 5000);
    EXPECT_NE(Written(), "");
}

TEST_F(ProgressTest, ShowsFilesMegabytesAndHits) {
    ProgressStartOn(stream_, 1, 1, 0);
    // The high part counts units of 1,000,000,000, and 2,147,483,648 / 1,048,576 gives 2048.0.
    ProgressUpdateAt(12, Bytes(2, 147483648), 1234567, 1500);  // 2,147,483,648 bytes
    EXPECT_EQ(Written(), "\rReading logs: 12 files, 2048.0 MB, 1,234,567 hits");
}

// The readers of a run on threads add to shared totals from their own
// threads; the main thread shows them.
TEST_F(ProgressTest, ThreadsAddToTheLineTheMainThreadShows) {
    ProgressStartOn(stream_, 1, 1, 0);  // the clock's origin long past
    ASSERT_EQ(1, ProgressActive());
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; t++) {
        readers.emplace_back([] {
            for (int i = 0; i < 1000; i++) ProgressCountShared(1024, 3);
        });
    }
    // All additions must be in before the totals are shown: 4 * 1000 * 1024 = 4,096,000 bytes are
    // 3.9 MB, and 4 * 1000 * 3 = 12,000 hits.
    for (std::thread& reader : readers) reader.join();
    ProgressShowShared(7);
    EXPECT_EQ(Written(), "\rReading logs: 7 files, 3.9 MB, 12,000 hits");
    ProgressReset();
    EXPECT_EQ(0, ProgressActive());
}

TEST_F(ProgressTest, SingularAndZero) {
    ProgressStartOn(stream_, 1, 1, 0);
    ProgressUpdateAt(1, Bytes(0, 0), 1, 1000);
    EXPECT_EQ(Written(), "\rReading logs: 1 file, 0.0 MB, 1 hit");
}

TEST_F(ProgressTest, QuietInTheFirstSecondThenAtMostFourTimesASecond) {
    ProgressStartOn(stream_, 1, 1, 10000);
    // 999 ms after the start is still silent, 1000 ms writes, and the next write needs 250 ms
    // more, at 11250.
    ProgressUpdateAt(1, Bytes(0, 0), 10, 10999);
    EXPECT_EQ(Written(), "") << "a run shorter than a second shows nothing";
    ProgressUpdateAt(1, Bytes(0, 0), 20, 11000);
    size_t first = Written().size();
    EXPECT_GT(first, 0u);
    ProgressUpdateAt(1, Bytes(0, 0), 30, 11249);
    EXPECT_EQ(Written().size(), first) << "within a quarter second of the last write";
    ProgressUpdateAt(1, Bytes(0, 0), 40, 11250);
    EXPECT_GT(Written().size(), first);
    EXPECT_NE(Written().find("40 hits"), std::string::npos);
}

TEST_F(ProgressTest, CallCounterReadsTheClockRarely) {
    // Started long ago by the real clock's measure: the first clock read
    // writes at once. Before the counter runs out nothing is written.
    ProgressStartOn(stream_, 1, 1, -1000000000);
    for (int i = 1; i < kProgressCallsPerClock; i++) ProgressUpdate(1, Bytes(0, 0), i);
    EXPECT_EQ(Written(), "");
    ProgressUpdate(1, Bytes(0, 0), kProgressCallsPerClock);
    EXPECT_NE(Written().find("1,024 hits"), std::string::npos);
}

TEST_F(ProgressTest, ShorterLineBlanksTheTailAndEndWipesTheLine) {
    ProgressStartOn(stream_, 1, 1, 0);
    ProgressUpdateAt(10, Bytes(0, 0), 100000, 1000);
    std::string longLine = "Reading logs: 10 files, 0.0 MB, 100,000 hits";
    ProgressUpdateAt(1, Bytes(0, 0), 5, 2000);
    std::string shortLine = "Reading logs: 1 file, 0.0 MB, 5 hits";
    std::string pad(longLine.size() - shortLine.size(), ' ');
    // The long line has 44 characters and the short one 36, so 8 blanks cover the tail. Writing
    // the short line again brings the cursor back to the end of its text.
    EXPECT_EQ(Written(), "\r" + longLine + "\r" + shortLine + pad + "\r" + shortLine);
    ProgressEnd();
    EXPECT_EQ(Written(), "\r" + longLine + "\r" + shortLine + pad + "\r" + shortLine + "\r" +
                             std::string(longLine.size(), ' ') + "\r");
    // Disarmed after the end: nothing more appears.
    size_t wiped = Written().size();
    ProgressUpdateAt(1, Bytes(0, 0), 5, 9000);
    ProgressEnd();
    EXPECT_EQ(Written().size(), wiped);
}

}  // namespace
}  // namespace tw
