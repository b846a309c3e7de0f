// The error line of a shell run: its format, what it makes of control
// characters and long values, and that its headings are the pages' own.
#include "pages/shell_error.h"

#include <gtest/gtest.h>

#include <string>

#include "pages_fixture.h"

namespace tw {
namespace {

TEST(FormatErrorLineTest, Cases) {
    const std::string longCause(2000, 'x');
    struct Case {
        const char* label;
        int number;
        const char* heading;
        const char* cause;
        const char* want;
    } cases[] = {
        {"heading and cause", 6, "No start date specified", "start date 2025-03-01 is not MMDDYYYY",
         "tallywhirl: error 6: No start date specified (start date 2025-03-01 is not MMDDYYYY)\n"},
        {"empty cause", 8, "No end date specified", "",
         "tallywhirl: error 8: No end date specified\n"},
        {"null cause", 8, "No end date specified", nullptr,
         "tallywhirl: error 8: No end date specified\n"},
        {"no heading", 3, "", "", "tallywhirl: error 3\n"},
        {"line break and escape in a name", 2, "Invalid", "username=a\nb\x1b[31mc\x7f",
         "tallywhirl: error 2: Invalid (username=a?b?[31mc?)\n"},
        {"tab and carriage return", 2, "Invalid", "username=\t\r",
         "tallywhirl: error 2: Invalid (username=?"
         "?)\n"},
        {"bytes above 127 stay", 9, "Could not open", "caf\xc3\xa9.conf",
         "tallywhirl: error 9: Could not open (caf\xc3\xa9.conf)\n"},
    };
    for (const Case& c : cases) {
        char line[kErrorLineSize];
        FormatErrorLine(line, sizeof line, c.number, c.heading, c.cause);
        EXPECT_STREQ(c.want, line) << c.label;
    }

    // A line that does not fit is cut and still ends in its line break.
    for (size_t size : {size_t{2}, size_t{20}, size_t{300}}) {
        char line[kErrorLineSize];
        FormatErrorLine(line, size, 11, "No log files found", longCause.c_str());
        const std::string got = line;
        EXPECT_EQ(size - 1, got.size()) << size;
        EXPECT_EQ('\n', got.back()) << size;
    }
    // In the line's own buffer an overlong cause is cut, the line closed.
    char line[kErrorLineSize];
    FormatErrorLine(line, sizeof line, 11, "No log files found", longCause.c_str());
    const std::string got = line;
    EXPECT_EQ(got.size() - 1, got.find('\n'));
    EXPECT_EQ("xx)\n", got.substr(got.size() - 4));
}

TEST(ErrorCauseTest, NamesWhatTheRequestHolds) {
    ReportRequest req = {};
    CopyText(req.username, "joe");
    CopyText(req.password, "secret");
    CopyText(req.dateStart, "02011999");
    CopyText(req.dateEnd, "01311999");
    CopyText(req.configFile, "site.conf");
    CopyText(req.userPasswords, "/etc/tw.passwd");
    CopyText(req.logs, "logs/old_*");
    struct Case {
        int number;
        const char* want;
    } cases[] = {
        {1, ""},
        {2, "username=joe"},
        {4, "username=joe"},
        {5, "username=joe"},
        {6, ""},
        {7, "start 02011999 is after end 01311999"},
        {8, ""},
        {9, "site.conf"},
        {10, "/etc/tw.passwd"},
        {11, "logs=logs/old_* matches no file"},
    };
    for (const Case& c : cases) {
        char cause[kErrorCauseSize];
        ErrorCauseOf(cause, sizeof cause, c.number, &req);
        EXPECT_STREQ(c.want, cause) << c.number;
        EXPECT_EQ(nullptr, strstr(cause, "secret")) << c.number;
    }
    CopyText(req.accessLog, "logs/access_log");
    req.username[0] = '\0';
    char cause[kErrorCauseSize];
    ErrorCauseOf(cause, sizeof cause, 11, &req);
    EXPECT_STREQ("logs=logs/old_* and accesslog=logs/access_log match no file", cause);
    ErrorCauseOf(cause, sizeof cause, 2, &req);
    EXPECT_STREQ("no username given", cause);
}

// The line's heading is copied from the page's; this keeps the two equal.
TEST_F(PagesTest, ErrorHeadingsAreThePagesOwn) {
    for (int number = 1; number <= 12; number++) {
        const std::string page = ErrorPage(number);
        const std::string open = "Error #" + std::to_string(number) + ": ";
        const size_t from = page.find(open);
        ASSERT_NE(std::string::npos, from) << number;
        const size_t start = from + open.size();
        const size_t end = page.find("</h2>", start);
        // A number without an entry leaves the heading open and empty.
        const std::string heading =
            page.compare(start, 16, "For more help, y") == 0 ? "" : page.substr(start, end - start);
        EXPECT_EQ(heading, ErrorHeading(number)) << number;
    }
}

// From a shell the page is followed by the line and the status is 2; the
// cause set before the page replaces the request's own.
TEST_F(PagesTest, ShellRunEndsWithTheLineAndStatusTwo) {
    env_.commandLine = 1;
    CopyText(req_.username, "joe");
    std::string path = dir_ + "/page.html";
    EXPECT_EXIT(
        {
            SetOutStream(fopen(path.c_str(), "wb"));
            ServerError(4, &env_, &req_);
        },
        ::testing::ExitedWithCode(kShellErrorStatus),
        "^tallywhirl: error 4: User account is missing the 'URL' parameter "
        "\\(username=joe\\)\n$");
    EXPECT_NE(std::string::npos, ReadFile(path).find("Error #4: User account is missing"));
    EXPECT_EXIT(
        {
            SetOutStream(fopen(path.c_str(), "wb"));
            SetErrorCause("end date 3/1/2025 is not MMDDYYYY");
            ServerError(8, &env_, &req_);
        },
        ::testing::ExitedWithCode(kShellErrorStatus),
        "^tallywhirl: error 8: No end date specified \\(end date 3/1/2025 is not MMDDYYYY\\)\n$");
}

}  // namespace
}  // namespace tw
