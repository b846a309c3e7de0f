// A compressed log decoded on one thread and counted on several: the page
// is the one-thread page, whatever the form, with a range that ends inside
// the log and with damaged data after a part of its lines.
#include "analysis/compressed_chunks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../logsource/compress.h"
#include "../support/capture.h"
#include "../support/reset_fixture.h"
#include "analysis/compressed_chunks_for_tests.h"
#include "common/request.h"
#include "common/text.h"
#include "request/request_flow.h"

namespace tw {
namespace {

// A combined-format log of March 2001, 7500 hits a day from the 4th to
// the 7th, with URLs, hosts and referrers that repeat at different rates
// and a query that hardly does, so that the compressed log is several of
// the decoder's reads; the 5th is the range of the tests below.
static std::string LogText() {
    std::string text;
    char line[512];
    for (int i = 0; i < 30000; i++) {
        const int day = 4 + i / 7500;
        snprintf(
            line, sizeof line,
            "h%d.example.com - - [%02d/Mar/2001:%02d:%02d:%02d +0000] \"GET /%s/p%03d.html?s=%u "
            "HTTP/1.0\" %d %d \"http://www.google.com/search?q=w%d\" \"Mozilla/4.%d\"\n",
            i % 37, day, (i / 60) % 24, i % 60, i % 59, i % 5 == 0 ? "Docs" : "docs", i % 211,
            static_cast<unsigned>(i) * 2654435761u, i % 13 == 0 ? 404 : 200, 100 + i % 997, i % 17,
            i % 7);
        text += line;
    }
    return text;
}

// The page without the lines of the clock.
static std::string WithoutTimeLines(std::string page) {
    for (const char* line : {"Time required to generate report", "<b>Date of Report:</b>"}) {
        size_t at = page.find(line);
        if (at != std::string::npos) page.erase(at, page.find('\n', at) - at);
    }
    return page;
}

static std::string HeaderCell(const std::string& page, const std::string& label) {
    std::string key = "<b>" + label + "</b></td><td width=\"50%\">";
    size_t at = page.find(key);
    if (at == std::string::npos) return "(no row)";
    at += key.size();
    return page.substr(at, page.find('<', at) - at);
}

class CompressedOnThreads : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/tw_chunks_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Chunks of a few lines, so that the small log is many of them.
        SetChunkSizesForTests(20000, 0);
    }
    void TearDown() override {
        SetChunkSizesForTests(0, -1);
        unlink((dir_ + "/access_log").c_str());
        rmdir(dir_.c_str());
        ResetFixture::TearDown();
    }
    void WriteLog(const std::string& bytes) {
        FILE* f = fopen((dir_ + "/access_log").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // The report of the 5th (or of the whole log) on that many threads,
    // from a fresh state each time.
    std::string Page(int threads, int wholeLog) {
        ResetAllModules();
        ReportRequest req;
        CgiEnvironment env;
        memset(&env, 0, sizeof env);
        initialize(&req, &env);
        FormatText(req.logs, "%s/access_log*", dir_.c_str());
        CopyText(req.homeUrl, "http://www.site.example");
        CopyText(req.title, "Test Site");
        CopyText(req.tallywhirlPath, "/tallywhirl");
        CopyText(req.dateStart, "03052001");
        CopyText(req.dateEnd, wholeLog ? "03312001" : "03052001");
        CopyText(req.findPath, "/");
        req.subdirs = 1;
        req.requests = ReportSwitch{1, 0, 0, 0};
        req.referrers = ReportSwitch{1, 0, 0, 0};
        req.search = ReportSwitch{1, 0, 0, 0};
        req.threads = threads;
        Capture cap;
        AnalyzeLogs(&req, &env);
        return WithoutTimeLines(cap.Text());
    }
    std::string dir_;
};

TEST_F(CompressedOnThreads, EveryFormGivesTheOneThreadPage) {
    const std::string text = LogText();
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"gzip", GzipMember(text)},
        {"xz", XzStreamOf(text)},
        {"zstd", ZstdFrameOf(text)},
        {"bzip2", Bzip2StreamOf(text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteLog(c.bytes);
        // The range's end inside the log: the reading leaves at the 7th
        // and "Log Bytes Read" stops at the block that held that hit.
        const std::string one = Page(1, 0);
        ASSERT_EQ(HeaderCell(one, "HTTP Requests:"), "7,500");
        const std::string bytesRead = HeaderCell(one, "Log Bytes Read:");
        ASSERT_NE(bytesRead, "(no row)");
        for (int threads : {2, 8, 16}) EXPECT_EQ(Page(threads, 0), one) << threads;
        // To the end of the log: every chunk after the 4th counted.
        const std::string whole = Page(1, 1);
        ASSERT_EQ(HeaderCell(whole, "HTTP Requests:"), "22,500");
        EXPECT_NE(HeaderCell(whole, "Log Bytes Read:"), bytesRead);
        EXPECT_EQ(Page(8, 1), whole);
    }
}

// Data cut short or damaged after a part of the lines: the lines before
// the fault count, on any number of threads, and the page is the same.
TEST_F(CompressedOnThreads, DamagedLogCountsTheLinesBeforeTheFault) {
    const std::string text = LogText();
    std::string damaged = GzipMember(text);
    damaged[damaged.size() / 2] ^= 0x55;
    const std::string cases[] = {
        GzipMember(text).substr(0, GzipMember(text).size() * 6 / 10),
        ZstdFrameOf(text).substr(0, ZstdFrameOf(text).size() * 6 / 10),
        damaged,
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        WriteLog(cases[i]);
        const std::string one = Page(1, 1);
        std::string shown = HeaderCell(one, "HTTP Requests:");
        shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
        const int hits = atoi(shown.c_str());
        EXPECT_GT(hits, 0);
        EXPECT_LT(hits, 22500);
        for (int threads : {4, 16}) EXPECT_EQ(Page(threads, 1), one) << threads;
    }
}

}  // namespace
}  // namespace tw
