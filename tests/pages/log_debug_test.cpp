// The log rows of the debugging table, written while the log list is
// handed out.
#include "pages/log_debug.h"

#include <unistd.h>

#include "../logsource/fixture.h"
#include "../support/files.h"

namespace tw {
namespace {

// Writes a folder of logs, walks it as a debug report would and checks the table rows that come
// out on the way. Open builds the log list for a date range. HandedOut then takes one log after
// another from LogDebugNextLogFile and reads each to its end before asking for the next. The rows
// go to the shared output stream, so a stream must be set before either is called.
class LogDebugTest : public LogFolderTest {
   protected:
    LogDebugTest() : LogFolderTest("tw_logdebug", "*.log") {}
    void Open(int32_t first, int32_t last) { Init(&req, first, last); }
    void HandedOut() {
        HitRecord hit;
        while (LogDebugNextLogFile(source, req.debug)) {
            // The records themselves are dropped; the loop only brings each log to its end.
            while (LogSourceParseNextLine(source, &hit)) {
            }
        }
        LogSourceNextLogFileDone(source);
    }
};

// One log for each outcome: a.log lies within 1 to 10 October, b.log on the 20th lies outside,
// c.log is empty and d.log cannot be opened.
TEST_F(LogDebugTest, DebugRowsDescribeEveryFile) {
    WriteFile(dir + "/a.log", ClfLine(2, 1, "/a"));
    WriteFile(dir + "/b.log", ClfLine(20, 1, "/b"));
    WriteFile(dir + "/c.log", "");
    // A link to a missing target matches the *.log pattern, yet opening it fails for every user,
    // root included, which file permissions would not ensure.
    symlink((dir + "/missing").c_str(), (dir + "/d.log").c_str());
    req.debug = 1;
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    // Set ahead of Open, so that messages written while the list is built are caught too.
    SetOutStream(out);
    Open(LocalTime(2000, 10, 1), LocalTime(2000, 10, 10));
    HandedOut();
    // The stream is detached before it is closed, so later output cannot reach a closed file.
    // Closing flushes it, and only then are text and size final.
    SetOutStream(nullptr);
    fclose(out);
    std::string page = text;
    free(text);
    std::string a = dir + "/a.log";
    time_t first = LocalTime(2000, 10, 2, 1);
    // ctime ends its text with a line break, so the expected cells below contain one before each
    // closing tag. Its static buffer is copied into the string at once.
    std::string stamp = ctime(&first);
    EXPECT_NE(page.find("ERROR: couldn't open log file " + dir + "/d.log.<p>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td colspan=6><b>User:</b> "), std::string::npos);
    EXPECT_NE(page.find("<b>Log File Pattern:</b> " + dir + "/*.log<br></td></tr>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td align=center><b>Filename</b></td><td align=center><b>Size</b>"
                        "</td><td align=center><b>start</b></td><td align=center><b>end</b></td>"
                        "<td align=center><b>In Range</b></td><td align=center><b>Format</b>"
                        "</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>" + a + "</td><td align=right>" +
                        std::to_string(ClfLine(2, 1, "/a").size()) + "</td><td>" + stamp +
                        "</td><td>" + stamp +
                        "</td><td align=center>YES</td><td>\nCLF/ELF<br>"
                        "</td></tr>\n"),
              std::string::npos);
    // The row of b.log: out of range, so its format cell stays empty.
    EXPECT_NE(page.find("<td align=center>No</td><td>\n</td></tr>\n"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>" + dir +
                        "/c.log</td><td align=right>0</td><td colspan=2 align=center>invalid "
                        "size or dates. probably not a log file</td><td></td></tr>\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tw
