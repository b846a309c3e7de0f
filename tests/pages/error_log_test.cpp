// The error log: one clean line per call, and silence on failure.
#include "pages/error_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "pages_fixture.h"

namespace tw {
namespace {

TEST_F(PagesTest, LogErrorAppendsOneCleanLinePerCall) {
    std::string log = dir_ + "/error.log";
    CopyText(req_.errorLog, log.c_str());
    LogError(&req_, "first");
    LogError(&req_, "joe\nforged line\r\x1b[31m\x7f");
    std::string longMessage(300, 'x');
    LogError(&req_, longMessage.c_str());

    std::string text = ReadFile(log);
    const std::string stamp = R"(\[\d\d/[A-Z][a-z][a-z]/\d{4}:\d\d:\d\d:\d\d\] )";
    std::regex expected(stamp + "first\n" + stamp + R"(joe\?forged line\?\?\[31m\?)" + "\n" +
                        stamp + std::string(243, 'x') + "\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// A line that a full disk cut short does not swallow the next entry.
TEST_F(PagesTest, LogErrorAfterACutLineStartsAFreshOne) {
    std::string log = dir_ + "/error.log";
    CopyText(req_.errorLog, log.c_str());
    WriteFile(log, "[01/Jan/2025:00:00:00] half a li");
    LogError(&req_, "next");
    LogError(&req_, "then");
    const std::string stamp = R"(\[\d\d/[A-Z][a-z][a-z]/\d{4}:\d\d:\d\d:\d\d\] )";
    std::regex expected(R"(\[01/Jan/2025:00:00:00\] half a li)"
                        "\n" +
                        stamp + "next\n" + stamp + "then\n");
    std::string text = ReadFile(log);
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(PagesTest, LogErrorFailsSilently) {
    // No error log configured: nothing is created in the working directory.
    LogError(&req_, "nothing");
    struct stat st;
    EXPECT_NE(stat((dir_ + "/error.log").c_str(), &st), 0);

    // A directory that does not exist: no file, no crash.
    CopyText(req_.errorLog, (dir_ + "/missing/error.log").c_str());
    LogError(&req_, "lost");
    EXPECT_NE(stat((dir_ + "/missing").c_str(), &st), 0);
}

// ---- error pages

}  // namespace
}  // namespace tw
