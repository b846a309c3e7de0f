// The error pages of a data report: the status a CGI client gets, and the
// JSON object or CSV table in place of the page.
#include "pages/error_data.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "pages_fixture.h"

namespace tw {
namespace {

// Compares what a failed data report writes, byte for byte, and the HTTP status chosen for each
// error number. ServerError ends the process, so it runs in a child that writes to a file, and the
// parent reads that file once the child has exited. The fixture's zeroed req_ and env_ stand for a
// CGI run asking for HTML, and each test changes only the members that select another form.
TEST_F(PagesTest, ErrorAsDataUnderCgi) {
    struct Case {
        int number;
        OutputFormat format;
        std::string want;
    } cases[] = {
        {2, OutputFormat::kJson,
         "Status: 401 Unauthorized\nContent-type: application/json; charset=utf-8\n\n"
         "{\"error\": {\"code\": 2, \"title\": \"Invalid user account name and/or password\", "
         "\"cause\": \"username=jo\\\"e\"}}\n"},
        {6, OutputFormat::kCsv,
         "Status: 400 Bad Request\nContent-type: text/csv; charset=utf-8; header=present\n\n"
         "code,title,cause\r\n6,No start date specified,\r\n"},
        {11, OutputFormat::kJson,
         "Status: 404 Not Found\nContent-type: application/json; charset=utf-8\n\n"
         "{\"error\": {\"code\": 11, \"title\": \"No log files found\", "
         "\"cause\": \"logs=/l/*,x matches no file\"}}\n"},
        {11, OutputFormat::kCsv,
         "Status: 404 Not Found\nContent-type: text/csv; charset=utf-8; header=present\n\n"
         "code,title,cause\r\n11,No log files found,\"logs=/l/*,x matches no file\"\r\n"},
        {9, OutputFormat::kJson,
         "Status: 500 Internal Server Error\nContent-type: application/json; charset=utf-8\n\n"
         "{\"error\": {\"code\": 9, \"title\": \"Could not open configuration file\", "
         "\"cause\": \"tallywhirl.conf\"}}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The quote in the name must come out escaped in JSON. The comma in the log pattern must
        // make the CSV cause a quoted field, while JSON carries it as it is.
        CopyText(req_.username, "jo\"e");
        CopyText(req_.logs, "/l/*,x");
        req_.output = c.format;
        // The status and content type lines are written only while this is zero, and they are part
        // of the expected text.
        req_.cgiHeadWritten = 0;
        EXPECT_EQ(c.want, ErrorOutput(c.number));
    }
}

TEST_F(PagesTest, ErrorPageWritesItsHeadOnceUnderCgi) {
    // Position 0 means that nothing, not even a Status line, comes before the content type of an
    // HTML error page.
    EXPECT_EQ(0u, ErrorOutput(1).find("Content-type: text/html\n\n<html>"));
    // Written already (an error after the report's head): the page alone.
    EXPECT_EQ(0u, ErrorPage(11).find("<html>"));
}

TEST_F(PagesTest, ErrorAsDataFromShellHasNoHead) {
    env_.commandLine = 1;
    req_.output = OutputFormat::kJson;
    std::string path = dir_ + "/out.json";
    // ErrorOutput cannot be used here because it expects exit status 0, while a shell run ends
    // with 2. The error line goes to stderr, so the file holds the JSON object alone.
    EXPECT_EXIT(
        {
            SetOutStream(fopen(path.c_str(), "wb"));
            ServerError(7, &env_, &req_);
        },
        ::testing::ExitedWithCode(2), "tallywhirl: error 7: Invalid date range or format");
    // SetUp left both dates empty, hence the two spaces after "start" and the one after "end".
    EXPECT_EQ(
        "{\"error\": {\"code\": 7, \"title\": \"Invalid date range or format\", \"cause\": "
        "\"start  is after end \"}}\n",
        ReadFile(path));
}

TEST(ErrorHttpStatusTest, EveryPage) {
    // Indexed by error number: want[11] is 404. Entry 0 only fills the gap, as the loop starts at
    // 1, and the loop's bound must grow with the table.
    const int want[] = {0, 400, 401, 500, 500, 500, 400, 400, 400, 500, 500, 404};
    for (int number = 1; number <= 11; number++)
        EXPECT_EQ(want[number], ErrorHttpStatus(number)) << number;
}

}  // namespace
}  // namespace tw
