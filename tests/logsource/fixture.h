// Shared set-up of the log source tests: a log source of the test's own in
// a fixed zone.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "logsource/field_parsers.h"
#include "logsource/log_dates.h"
#include "logsource/log_dir.h"
#include "logsource/log_file.h"
#include "logsource/log_list.h"
#include "logsource/log_source.h"
#include "logsource/parse_line.h"
#include "logsource/settings.h"

namespace tw {

// The time value of a local calendar time, as the library gives it.
inline int32_t LocalTime(int year, int month, int day, int hour = 0, int min = 0, int sec = 0) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    return static_cast<int32_t>(mktime(&t));
}

// "mtime,inode" of path as a summary entry writes them; "" when it is gone.
inline std::string SummaryIdentity(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "";
    return std::to_string(static_cast<long long>(st.st_mtime)) + "," +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// Sets path's modification time, so that a file rewritten in place keeps
// the identity it had, or takes a new one, whatever second it is.
inline void SetMtime(const std::string& path, time_t when) {
    struct utimbuf times = {when, when};
    utime(path.c_str(), &times);
}

inline std::string TmText(const struct tm& t) {
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

inline std::string Text(const char* text) {
    return text == nullptr ? "(null)" : text;
}

// A log source of the test's own, in a fixed zone, with levelled settings
// that the test writes and then puts in force with Apply.
class LogSourceTest : public ::testing::Test {
   protected:
    void SetUp() override {
        SetOutStream(nullptr);
        setenv("TZ", "EST5", 1);
        tzset();
        source = LogSourceCreate(&settings, debug);
    }
    void TearDown() override {
        LogSourceDestroy(source);
        source = nullptr;
        SetOutStream(nullptr);
    }

    // Puts settings and debug in force for the source's readers (the epoch
    // window of the zone now set included) and forgets memoised times.
    void Apply() { LogSourceUseSettings(source, &settings, debug); }
    // Sets the zone (POSIX TZ text) and applies the settings in it.
    void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
        Apply();
    }
    // Default settings and a fresh source, as a new run starts with.
    void Reset() {
        settings = LogSourceSettings{};
        debug = 0;
        LogSourceDestroy(source);
        source = LogSourceCreate(&settings, debug);
    }
    // The levelled setters on the test's settings, put in force at once.
    void SetOrder(const char* text, SourceLevel level) {
        SetDateOrder(&settings, text, level);
        Apply();
    }
    void SetFormat(const char* text, SourceLevel level) {
        SetSiteLogFormat(&settings, text, level);
        Apply();
    }
    void SetGmt(const char* text, SourceLevel level) {
        SetFixGmt(&settings, text, level);
        Apply();
    }
    // LogSourceInit of req under the test's settings.
    void Init(ReportRequest* req, int32_t first, int32_t last) {
        req->logSource = settings;
        LogSourceInit(source, req, first, last);
    }
    int Feed(const std::string& line, HitRecord* hit) {
        return LogSourceFeedLine(source, line.data(), line.size(), hit);
    }

    LogSourceSettings settings = {};
    int debug = 0;
    LogSource* source = nullptr;
};

// One Combined Log Format line of October 2000 (zone -0500) asking for url.
inline std::string ClfLine(int day, int hour, int minute, const std::string& url) {
    char line[200];
    snprintf(line, sizeof line,
             "10.0.0.1 - - [%02d/Oct/2000:%02d:%02d:00 -0500] \"GET %s HTTP/1.0\" 200 10\n", day,
             hour, minute, url.c_str());
    return line;
}

inline std::string ClfLine(int day, int hour, const std::string& url) {
    return ClfLine(day, hour, 0, url);
}

// A log source test with a fresh folder of its own, removed afterwards, and a
// request whose log pattern names the files of that folder matching pattern.
class LogFolderTest : public LogSourceTest {
   protected:
    LogFolderTest(const char* prefix, const char* pattern) : prefix_(prefix), pattern_(pattern) {}
    void SetUp() override {
        LogSourceTest::SetUp();
        std::string tmpl = testing::TempDir() + "/" + prefix_ + "_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        memset(&req, 0, sizeof req);
        snprintf(req.logs, sizeof req.logs, "%s/%s", dir.c_str(), pattern_);
    }
    void TearDown() override {
        LogSourceTest::TearDown();
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }

    std::string dir;
    ReportRequest req;

   private:
    const char* prefix_;
    const char* pattern_;
};

// Every hit of the fixture log data/name, each written by textOf; the
// format state starts afresh, as at a new file.
inline std::vector<std::string> ParseFile(LogSource* source, const char* name,
                                          std::string (*textOf)(const HitRecord&)) {
    std::string path = std::string(TW_TEST_DATA_DIR) + "/data/" + name;
    std::vector<std::string> hits;
    LogSourceResetFormatState(source);
    if (!LogSourceOpenLog(source, path.c_str())) {
        ADD_FAILURE() << "cannot open " << path;
        return hits;
    }
    HitRecord hit;
    while (LogSourceParseNextLine(source, &hit)) hits.push_back(textOf(hit));
    LogSourceCloseLog(source);
    return hits;
}

}  // namespace tw
