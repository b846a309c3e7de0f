// The log list under rotation, renames, copies and files that are no logs.
#include "logsource/log_list.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <cerrno>
#include <map>
#include <vector>

#include "../support/files.h"
#include "fixture.h"

namespace tw {
namespace {

void WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    gzclose(gz);
}

std::string Name(const std::string& base, int n) {
    if (n == 0) return base;
    return base + "." + std::to_string(n) + (n >= 2 ? ".gz" : "");
}

class LogListTest : public LogFolderTest {
   protected:
    LogListTest() : LogFolderTest("tw_loglist", "*.log*") {}
    // Opens the layer for October 2000; the number of items listed.
    size_t Open() {
        Init(&req, LocalTime(2000, 10, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        size_t n = 0;
        for (const LogSummaryItem* i = LogSourceLogList(source); i != nullptr; i = i->next) n++;
        return n;
    }
    // The URLs of every line handed out, sorted, so that a log read twice
    // or missed shows.
    std::vector<std::string> HandedOut() {
        std::vector<std::string> urls;
        HitRecord hit;
        while (LogSourceNextLogFile(source)) {
            while (LogSourceParseNextLine(source, &hit)) urls.push_back(hit.url);
        }
        LogSourceNextLogFileDone(source);
        LogSourceUninit(source);
        std::sort(urls.begin(), urls.end());
        return urls;
    }
    std::vector<std::string> Skipped() {
        std::vector<std::string> out;
        for (const SkippedLog* s = LogSourceSkippedLogs(source); s != nullptr; s = s->next) {
            out.push_back(std::string(s->path).substr(dir.size() + 1) + ": " +
                          LogSkipReason(s->err));
        }
        return out;
    }
    std::string P(const std::string& name) { return dir + "/" + name; }
};

// logrotate's numbered scheme, 14 kept, all but the newest rotated one
// compressed: every generation written must be counted after every
// rotation, while it is kept. Renamed logs keep their sizes and dates, and
// a rotation puts access.log.10.gz before access.log.2.gz in search order.
TEST_F(LogListTest, EveryRotationKeepsEveryLine) {
    const int kKept = 14;
    std::map<std::string, std::vector<std::string>> onDisk;  // name -> urls
    auto write = [&](int gen) {
        std::string text;
        std::vector<std::string> urls;
        for (int i = 0; i < 2 + gen % 3; i++) {
            std::string url = "/g" + std::to_string(gen) + "-" + std::to_string(i);
            text += ClfLine(1 + gen, 1, i, url);
            urls.push_back(url);
        }
        WriteFile(P("access.log"), text);
        onDisk["access.log"] = urls;
    };
    auto rotate = [&] {
        unlink(P(Name("access.log", kKept)).c_str());
        onDisk.erase(Name("access.log", kKept));
        for (int n = kKept - 1; n >= 1; n--) {
            std::string from = Name("access.log", n);
            if (onDisk.count(from) == 0) continue;
            std::string to = Name("access.log", n + 1);
            if (n == 1) {
                WriteGzip(P(to), ReadFile(P(from)));
                unlink(P(from).c_str());
            } else {
                ASSERT_EQ(rename(P(from).c_str(), P(to).c_str()), 0);
            }
            onDisk[to] = onDisk[from];
            onDisk.erase(from);
        }
        ASSERT_EQ(rename(P("access.log").c_str(), P("access.log.1").c_str()), 0);
        onDisk["access.log.1"] = onDisk["access.log"];
        onDisk.erase("access.log");
    };
    write(0);
    for (int gen = 1; gen <= 20; gen++) {
        rotate();
        write(gen);
        std::vector<std::string> want;
        for (const auto& file : onDisk)
            want.insert(want.end(), file.second.begin(), file.second.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Open(), onDisk.size()) << "after rotation " << gen;
        EXPECT_EQ(HandedOut(), want) << "after rotation " << gen;
    }
    EXPECT_EQ(onDisk.size(), static_cast<size_t>(kKept + 1));
}

// The rotation happens between the listing and the reading: the run reads
// the logs it listed, each once, even the one compressed and removed.
TEST_F(LogListTest, RotationDuringTheRunReadsTheListedLogs) {
    WriteFile(P("access.log.1"), ClfLine(2, 1, 0, "/older"));
    WriteFile(P("access.log"), ClfLine(3, 1, 0, "/newer"));
    ASSERT_EQ(Open(), 2u);
    WriteGzip(P("access.log.2.gz"), ReadFile(P("access.log.1")));
    unlink(P("access.log.1").c_str());
    ASSERT_EQ(rename(P("access.log").c_str(), P("access.log.1").c_str()), 0);
    WriteFile(P("access.log"), ClfLine(4, 1, 0, "/after"));
    EXPECT_EQ(HandedOut(), (std::vector<std::string>{"/newer", "/older"}));
}

// Which matches the copy rule leaves out: only a file with the bytes of a
// listed log that is itself present and unchanged.
TEST_F(LogListTest, CopyRule) {
    std::string a = ClfLine(2, 1, 0, "/a") + ClfLine(2, 2, 0, "/a2") + ClfLine(2, 3, 0, "/a3");
    // Same size and the same first and last lines, other middle.
    std::string twin = ClfLine(2, 1, 0, "/a") + ClfLine(2, 2, 0, "/b2") + ClfLine(2, 3, 0, "/a3");
    // Same size and first date, another last date.
    std::string late = ClfLine(2, 1, 0, "/a") + ClfLine(2, 2, 0, "/a2") + ClfLine(2, 4, 0, "/a3");
    ASSERT_EQ(twin.size(), a.size());
    ASSERT_EQ(late.size(), a.size());
    struct Case {
        const char* label;
        void (*second)(const std::string& dir, const std::string& a, const std::string& other);
        const std::string* other;
        size_t listed;
        size_t hits;
    };
    const Case cases[] = {
        {"renamed since the last run",
         [](const std::string& d, const std::string&, const std::string&) {
             ASSERT_EQ(rename((d + "/a.log").c_str(), (d + "/b.log").c_str()), 0);
         },
         nullptr, 1, 3},
        {"equal size and dates, other bytes",
         [](const std::string& d, const std::string&, const std::string& o) {
             WriteFile(d + "/b.log", o);
         },
         &twin, 2, 6},
        {"equal size and first date only",
         [](const std::string& d, const std::string&, const std::string& o) {
             WriteFile(d + "/b.log", o);
         },
         &late, 2, 6},
        {"a true copy",
         [](const std::string& d, const std::string& text, const std::string&) {
             WriteFile(d + "/a.log.bak", text);
         },
         nullptr, 1, 3},
        {"a copy listed before its original",
         [](const std::string& d, const std::string& text, const std::string&) {
             WriteFile(d + "/0.log", text);
         },
         nullptr, 1, 3},
        {"a hard link",
         [](const std::string& d, const std::string&, const std::string&) {
             ASSERT_EQ(link((d + "/a.log").c_str(), (d + "/c.log").c_str()), 0);
         },
         nullptr, 1, 3},
        {"a symbolic link",
         [](const std::string& d, const std::string&, const std::string&) {
             ASSERT_EQ(symlink("a.log", (d + "/c.log").c_str()), 0);
         },
         nullptr, 1, 3},
    };
    for (const Case& c : cases) {
        std::string cmd = "rm -f '" + dir + "'/*";
        ASSERT_EQ(system(cmd.c_str()), 0);
        WriteFile(P("a.log"), a);
        ASSERT_EQ(Open(), 1u) << c.label;
        LogSourceUninit(source);
        c.second(dir, a, c.other != nullptr ? *c.other : std::string());
        EXPECT_EQ(Open(), c.listed) << c.label;
        EXPECT_EQ(HandedOut().size(), c.hits) << c.label;
        // And again, from the summary the run wrote.
        EXPECT_EQ(Open(), c.listed) << c.label << ", second run";
        EXPECT_EQ(HandedOut().size(), c.hits) << c.label << ", second run";
    }
}

// Nothing a pattern matches can block the run: a FIFO without a writer and
// an endless device are passed over, named with their reason, beside the
// log that is read.
TEST_F(LogListTest, FilesThatAreNoLogs) {
    WriteFile(P("a.log"), ClfLine(2, 1, 0, "/a"));
    ASSERT_EQ(mkfifo(P("b.log").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", P("c.log").c_str()), 0);
    ASSERT_EQ(mkdir(P("d.log").c_str(), 0755), 0);
    for (int run = 0; run < 2; run++) {
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        SetOutStream(out);
        EXPECT_EQ(Open(), 4u);
        SetOutStream(nullptr);
        fclose(out);
        EXPECT_EQ(std::string(text), "ERROR: couldn't open log file " + P("b.log") +
                                         ".<p>\nERROR: couldn't open log file " + P("c.log") +
                                         ".<p>\nERROR: couldn't open log file " + P("d.log") +
                                         ".<p>\n")
            << run;
        free(text);
        EXPECT_EQ(Skipped(),
                  (std::vector<std::string>{"b.log: not a regular file",
                                            "c.log: not a regular file", "d.log: Is a directory"}))
            << run;
        EXPECT_EQ(HandedOut(), std::vector<std::string>{"/a"}) << run;
    }
}

TEST_F(LogListTest, UnreadableDirectoryIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory (the e2e check drops it)";
    ASSERT_EQ(mkdir(P("locked").c_str(), 0), 0);
    snprintf(req.logs, sizeof req.logs, "%s/locked/access.log*", dir.c_str());
    EXPECT_EQ(Open(), 0u);
    EXPECT_EQ(Skipped(), std::vector<std::string>{"locked: Permission denied"});
    chmod(P("locked").c_str(), 0755);
}

// A run killed between creating its temporary summary and renaming it
// leaves the file behind; a later run removes it once it is old, and
// nothing else.
TEST_F(LogListTest, StaleSummaryTempsAreRemoved) {
    WriteFile(P("a.log"), ClfLine(2, 1, 0, "/a"));
    const char* names[] = {"s_log.TWS.Ab3xY9", "s_log.TWS.fresh1", "s_log.TWS.Ab3xY",
                           "s_log.TWSx123456", "other.TWS.Ab3xY9"};
    for (const char* name : names) {
        WriteFile(P(name), "x");
        struct utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
        if (strcmp(name, "s_log.TWS.fresh1") != 0) utime(P(name).c_str(), &old);
    }
    CopyText(req.logs, (dir + "/*.log").c_str());
    Open();
    LogSourceUninit(source);
    for (const char* name : names) {
        EXPECT_EQ(access(P(name).c_str(), F_OK) == 0, strcmp(name, "s_log.TWS.Ab3xY9") != 0)
            << name;
    }
}

// The backward date reading over a dated line followed by a long tail
// without a line break (a crash leaves NUL tails), on the line itself or
// after its break.
TEST_F(LogListTest, LastDateBeforeALongTail) {
    std::string head = ClfLine(2, 1, 0, "/a") + ClfLine(3, 4, 0, "/b");
    for (std::string tail :
         {std::string(300000, '\0'), "\n" + std::string(300000, '\0'), std::string(300000, 'x')}) {
        head.pop_back();
        WriteFile(P("a.log"), head + tail);
        head += "\n";
        unlink(P("s_logs.TWS").c_str());
        ASSERT_EQ(Open(), 1u);
        EXPECT_EQ(LogSourceLogList(source)->firstTime, LocalTime(2000, 10, 2, 1));
        EXPECT_EQ(LogSourceLogList(source)->lastTime, LocalTime(2000, 10, 3, 4)) << tail.size();
        LogSourceUninit(source);
    }
}

}  // namespace
}  // namespace tw
