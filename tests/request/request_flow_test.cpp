// The request record's defaults, the release of its owned texts, and the
// flow of a run from the environment to the page.
#include "request/request_flow.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/exit_guard.h"
#include "../support/reset_fixture.h"
#include "../support/scratch_dir.h"
#include "classify/dnslook.h"
#include "common/output.h"
#include "config/param.h"
#include "logsource/log_source.h"

namespace tw {
namespace {

// Covers a run from its first steps to the finished page: the defaults, the release of owned
// texts, the nice value and whole runs through RunTallywhirl. The flow tests prepare files and
// environment variables in a scratch directory and then take one of two ways. Run calls the
// program in this process and returns the page as a string; RunToStderr is for the child process
// of a death test, where the page goes to stderr and the exit status tells how the run ended.
// Setting REQUEST_METHOD makes a run behave as CGI, so the fixture clears it first.
TEST(InitializeTest, FillsDefaults) {
    ReportRequest req;
    CgiEnvironment env;
    // A nonzero filler shows up any checked field that initialize leaves alone; zeroed memory
    // would pass as an empty text or a 0.
    memset(&req, 0x5a, sizeof req);
    memset(&env, 0x5a, sizeof env);
    initialize(&req, &env);
    EXPECT_STREQ("tallywhirl.conf", req.configFile);
    EXPECT_EQ(1900, req.startYear);
    EXPECT_EQ(1900, req.endYear);
    EXPECT_EQ(1, req.smartMemoryEnabled);
    EXPECT_EQ(100, req.smartMemoryKeepEntries);
    EXPECT_EQ(1000, req.smartMemoryReclaimSize);
    EXPECT_EQ(nullptr, req.extraHeader);
    EXPECT_EQ(nullptr, req.extraFooter);
    EXPECT_STREQ("", req.tallywhirlPath);
    EXPECT_STREQ("", req.username);
    EXPECT_EQ(0, req.requests.enabled);
    EXPECT_EQ(0, req.referrers.topIsPercent);
    EXPECT_EQ(0, req.smartMemoryMaxMemoryToAllocate);
    EXPECT_EQ(SpecialPage::kReport, req.specialPage);
    EXPECT_STREQ("", env.QUERY_STRING);
    EXPECT_STREQ("", env.SCRIPT_NAME);
    EXPECT_EQ(0, env.commandLine);
}

TEST(CleanupTest, FreesOwnedTextsOnceAndForAll) {
    ReportRequest req;
    CgiEnvironment env;
    initialize(&req, &env);
    ParamReset();
    SetExtraHeader("<b>head</b>", kLevelForm, &req);
    SetExtraFooter("<i>foot</i>", kLevelForm, &req);
    ASSERT_NE(nullptr, req.extraHeader);
    // Both pointers must be null afterwards; one left pointing at freed memory would be freed
    // again by the second call.
    EndTallywhirlCleanup(&req);
    EXPECT_EQ(nullptr, req.extraHeader);
    EXPECT_EQ(nullptr, req.extraFooter);
    EndTallywhirlCleanup(&req);  // a second call does nothing
    EXPECT_EQ(nullptr, req.extraHeader);
    ParamReset();
}

// Exits with the rise of the process's nice value after ApplyPriority.
static void ExitWithNiceRise(int priority) {
    ReportRequest req;
    CgiEnvironment env;
    initialize(&req, &env);
    req.priority = priority;
    const int before = getpriority(PRIO_PROCESS, 0);
    ApplyPriority(&req);
    // The rise travels as the exit status. This has to run in a child process, since a process
    // without special rights cannot lower its nice value again.
    exit(getpriority(PRIO_PROCESS, 0) - before);
}

TEST(MakeNiceTest, HonoursOneToNineteenOnly) {
    // Nice values stop at 19: starting from 5, a request for 19 would rise by only 14 and fail the
    // check.
    if (getpriority(PRIO_PROCESS, 0) != 0) GTEST_SKIP() << "already running niced";
    EXPECT_EXIT(ExitWithNiceRise(5), ::testing::ExitedWithCode(5), "");
    EXPECT_EXIT(ExitWithNiceRise(19), ::testing::ExitedWithCode(19), "");
    for (int ignored : {0, -5, 20, INT_MAX}) {
        EXPECT_EXIT(ExitWithNiceRise(ignored), ::testing::ExitedWithCode(0), "") << ignored;
    }
}

// Runs the program's flow in a scratch directory with a clean CGI
// environment. Pages that return are captured; pages that end the process
// are checked in death tests, which write the page to stderr.
class FlowTest : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        ArmExitGuard();
        // Variables left by an earlier test or by the calling environment would turn a shell run
        // into a CGI run.
        for (const char* v : {"CONTENT_LENGTH", "QUERY_STRING", "REMOTE_ADDR", "REMOTE_HOST",
                              "REQUEST_METHOD", "SCRIPT_NAME", "SERVER_ADMIN"}) {
            unsetenv(v);
        }
        ASSERT_NO_FATAL_FAILURE(mScratch.Enter("tw_flow"));
    }
    void TearDown() override {
        DisarmExitGuard();
        ASSERT_NO_FATAL_FAILURE(mScratch.Leave());
        SetOutStream(nullptr);
        ResetFixture::TearDown();
    }
    void WriteFile(const char* name, const std::string& text) {
        FILE* f = fopen(name, "wb");
        ASSERT_NE(nullptr, f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    // Runs with the given words (argv[0] included) and returns the page.
    std::string Run(std::vector<const char*> words, int* status) {
        char* data = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&data, &size);
        SetOutStream(out);
        std::vector<char*> argv;
        for (const char* w : words) argv.push_back(const_cast<char*>(w));
        argv.push_back(nullptr);
        *status = RunTallywhirl(static_cast<int>(words.size()), argv.data());
        SetOutStream(nullptr);
        // open_memstream sets data and size for good at fclose, so the string is built after it;
        // output is detached first so that nothing writes to the closed stream.
        fclose(out);
        std::string page(data, size);
        free(data);
        return page;
    }
    // For death tests: the page goes to stderr, the body (if any) to stdin.
    static void RunToStderr(std::vector<const char*> words, const std::string& body = "") {
        if (!body.empty()) {
            FILE* f = fopen("body.txt", "wb");
            fwrite(body.data(), 1, body.size(), f);
            fclose(f);
            // Status 3 matches none of the statuses the flow tests expect, so a failed redirect
            // cannot pass for a result.
            if (freopen("body.txt", "rb", stdin) == nullptr) exit(3);
        }
        SetOutStream(stderr);
        std::vector<char*> argv;
        for (const char* w : words) argv.push_back(const_cast<char*>(w));
        argv.push_back(nullptr);
        // Adding 10 tells a run that returned from one that ended the process itself: a normal
        // return with 0 becomes 10, while error pages exit with 0 under CGI or 2 from a shell.
        exit(10 + RunTallywhirl(static_cast<int>(words.size()), argv.data()));
    }

    ScratchDir mScratch;
};

TEST_F(FlowTest, ShellWithoutArgumentsPrintsHelp) {
    int status = -1;
    std::string page = Run({"./tallywhirl"}, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, page.find("Tallywhirl 1.5\n\nUsage: tallywhirl name=value"));
    EXPECT_EQ(std::string::npos, page.find("Content-type"));
}

TEST_F(FlowTest, ShellAboutInCapitalsNeedsNoConfiguration) {
    int status = -1;
    // No configuration file has been written, and the word is matched whatever its case; the page
    // repeats argv[0] in its usage line.
    std::string page = Run({"/usr/bin/tw", "ABOUT"}, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, page.find("\nTallywhirl 1.5 build 51\n"));
    EXPECT_NE(std::string::npos, page.find("type:  /usr/bin/tw credits\n"));
    EXPECT_EQ(std::string::npos, page.find("Content-type"));
}

TEST_F(FlowTest, ShellRemoteDebugWithoutConfigurationIsError9) {
    // From a shell the page is followed by the error line and status 2.
    TW_EXPECT_EXIT(RunToStderr({"tw", "remotedebug"}), 2,
                   "Error #9: Could not open configuration file(.|\n)*</html>\n"
                   "tallywhirl: error 9: Could not open configuration file "
                   "\\(tallywhirl.conf\\)\n$");
}

TEST_F(FlowTest, GetWithPageWordWritesHeaderThenPage) {
    // Set in the test process itself, since Run does not fork; the next SetUp clears these again.
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", "Credits", 1);
    setenv("SCRIPT_NAME", "/cgi-bin/tw", 1);
    int status = -1;
    std::string page = Run({"tw"}, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, page.find("Content-type: text/html\n\n<html>\n\n<head>\n"));
    EXPECT_NE(std::string::npos, page.find("<a href=\"/cgi-bin/tw?about\">"));
}

TEST_F(FlowTest, GetWithOrdinaryQueryIsError1) {
    setenv("REQUEST_METHOD", "GET", 1);
    setenv("QUERY_STRING", "x=1", 1);
    TW_EXPECT_EXIT(RunToStderr({"tw"}), 0,
                   "^Content-type: text/html\n\n<html>(.|\n)*Error #1: No form data posted");
}

TEST_F(FlowTest, PostWithoutBodyAndUnknownEmptyUserIsError2) {
    // An empty body gives no username, and the account joe must not be taken in its place.
    WriteFile("tallywhirl.conf", "user=joe;password=pw;url=http://x/;logs=/nonexistent*\n");
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_LENGTH", "0", 1);
    TW_EXPECT_EXIT(RunToStderr({"tw"}), 0, "Error #2: Invalid user account name");
}

TEST_F(FlowTest, PostedFormReachesTheReport) {
    WriteFile("access_log",
              "10.0.0.1 - - [10/Jan/1999:10:00:00 +0000] \"GET / HTTP/1.0\" 200 100\n");
    WriteFile("site.conf",
              "ErrorLog=errors.log\n"
              "user=joe;password=pw;url=http://x.example/;logs=" +
                  mScratch.Path() + "/access_log\n");
    // The title is percent-coded, with + for a space. PW against pw in the account shows that
    // passwords are compared without regard to case, and the trailing ampersand adds an empty
    // field that must not disturb the run.
    const std::string body =
        "config=site.conf&username=joe&password=PW&title=Joe%27s+%3Cpages%3E"
        "&date=01011999%2C01311999&requests=1,10&";
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_LENGTH", std::to_string(body.size()).c_str(), 1);
    // The report's title comes from the form, decoded and escaped.
    TW_EXPECT_EXIT(RunToStderr({"tw"}, body), 10,
                   "^Content-type: text/html\n\n<html>\n<head>\n"
                   "<title>Joe&#39;s &lt;pages&gt;</title>");
}

TEST_F(FlowTest, ConfigPathFromFormIsRefused) {
    // From a CGI form, a path outside the working directory falls back to
    // the default name, which does not exist here.
    WriteFile("elsewhere.conf", "user=joe;password=*;url=http://x/;logs=/no-such-dir/l*\n");
    const std::string body =
        "username=joe&config=" + mScratch.Path() + "/elsewhere.conf&date=01011999";
    const std::string length = std::to_string(body.size());
    // The variables are set inside the death-test statement, so they exist in the child process
    // and not in this one.
    TW_EXPECT_EXIT(
        {
            setenv("REQUEST_METHOD", "POST", 1);
            setenv("CONTENT_LENGTH", length.c_str(), 1);
            RunToStderr({"tw"}, body);
        },
        0, "Error #9");
}

// From a shell the path is taken as given (then the account's logs are
// looked for), and the environment may name it too; a named file that is
// missing is error 9, never the default file instead.
TEST_F(FlowTest, ConfigPathFromShellIsTaken) {
    // The two files differ in their logs pattern, so the error text shows which of them was read.
    WriteFile("elsewhere.conf", "user=joe;password=*;url=http://x/;logs=/no-such-dir/l*\n");
    WriteFile("tallywhirl.conf", "user=joe;password=*;url=http://x/;logs=/also-missing/l*\n");
    const std::string config = "config=" + mScratch.Path() + "/elsewhere.conf";
    TW_EXPECT_EXIT(RunToStderr({"tw", "username=joe", config.c_str(), "date=01011999,01011999"}), 2,
                   "error 11: No log files found \\(logs=/no-such-dir/");
    const std::string named = mScratch.Path() + "/elsewhere.conf";
    // TALLYWHIRL_CONFIG is not among the variables SetUp clears, so setting it in the child keeps
    // it out of the other tests.
    TW_EXPECT_EXIT(
        {
            setenv("TALLYWHIRL_CONFIG", named.c_str(), 1);
            RunToStderr({"tw", "username=joe", "date=01011999,01011999"});
        },
        2, "error 11: No log files found \\(logs=/no-such-dir/");
    // tallywhirl.conf is present with the same account, so falling back to it would end in error
    // 11 instead of 9.
    TW_EXPECT_EXIT(
        RunToStderr({"tw", "username=joe", "config=/no/such.conf", "date=01011999,01011999"}), 2,
        "error 9: Could not open configuration file \\(/no/such.conf\\)");
}

TEST_F(FlowTest, HugeDeclaredLengthReadsWhatArrives) {
    WriteFile("tallywhirl.conf", "user=joe;password=*;url=http://x/;logs=/l*\n");
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_LENGTH", "999999999999", 1);
    // The 35 bytes of the body stop at the end of input, far below the declared length. The form
    // has no title or password: the page gets the default title, and the account's * accepts a
    // request without a password.
    TW_EXPECT_EXIT(RunToStderr({"tw"}, "username=joe&date=01011999,01021999"), 10,
                   "<title>Web Site Analysis</title>");
}

}  // namespace
}  // namespace tw
