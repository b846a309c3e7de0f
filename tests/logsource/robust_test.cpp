// Hostile input: whatever the bytes, the layer neither crashes nor hands out
// a hit that breaks the record's promises.
#include <cstring>
#include <random>
#include <vector>

#include "fixture.h"

namespace tw {
namespace {

class RobustTest : public LogSourceTest {};

struct Input {
    const char* label;
    std::string bytes;
};

std::vector<Input> HostileInputs() {
    std::mt19937 rng(7);
    std::string random;
    for (int i = 0; i < 200000; i++) random += static_cast<char>(rng() & 0xff);
    std::string printable;
    const char alphabet[] = " \t,\"'[]:/-+.0123456789aZ#!;%?\r\n";
    for (int i = 0; i < 200000; i++) printable += alphabet[rng() % (sizeof alphabet - 1)];
    std::string manyFields = "#Fields:";
    for (int i = 0; i < 500; i++) manyFields += " cs-uri-stem date";
    std::string manyNetscape = "format=";
    for (int i = 0; i < 500; i++) manyNetscape += " %Req->reqpb.uri%";
    std::string manyLog = "!!LOG_FORMAT";
    for (int i = 0; i < 500; i++) manyLog += " URL DATE";
    const std::string clf = "h - - [10/Oct/2000:13:55:36 -0700] \"GET /x HTTP/1.0\" 200 1\n";
    static const char withNul[] = "h - - [10/Oct/2000\0:13:55:36] \"GET /\0x\" 200";
    const std::string nul(withNul, sizeof withNul - 1);
    return {
        {"random bytes", random},
        {"random separators", printable},
        {"NUL bytes", clf + nul + "\n" + std::string(5000, '\0') + "\n" + clf},
        {"100 kB line", std::string(100000, 'a') + "\n" + clf + std::string(100000, ' ') + "\n"},
        {"quotes", std::string(5000, '"') + "\n" + clf + "a " + std::string(5000, '"') + "\n"},
        {"brackets", std::string(5000, '[') + " " + std::string(5000, ']') + "\n" + clf},
        {"commas", std::string(5000, ',') + "\n" + std::string(5000, ',') + " x\n" +
                       std::string(3000, ' ') + std::string(3000, ',')},
        {"tabs", std::string(5000, '\t') + "\n" + "\t\t\t\t\t\n" + std::string(12, '\t') + "\n"},
        {"header with hundreds of fields", "#Software: Microsoft Internet Information Server\n" +
                                               manyFields + "\n" + "2000-10-10 /x\n" +
                                               manyNetscape + "\n" + manyLog + "\n" +
                                               "#Software: WebSTAR/2.1\n" + manyFields + "\n"},
        {"absurd dates",
         "h - - [99999999999999/Oct/99999999999:99999999:9999999:99999 -0700] \"GET /a\" 1 1\n"
         "h - - [0/Jan/0:0:0:0 +0000] \"GET /b\" 1 1\n"
         "h - - [31/Feb/2038:23:59:59 +0000] \"GET /c\" 1 1\n"
         "h - - [13/Dec/1901:20:45:52 +0000] \"GET /d\" 1 1\n"
         "4294967295 99999999999 1/1/1 Tue, 99999999999999 Jan 99999999999\n"
         "99999999999/99999999999/99999999999 99999999999:99999999999:99999999999 x y z w\n"
         "Tue, 1\tMon,\t1/2\t::\t1:2:3:4:5\n"},
        {"CR only",
         "a b c d e f g\r" + std::string(3000, '\r') + "h - - [1/Oct/2000:1:1:1] \"GET /x\" 1 1\r"},
        {"empty", ""},
    };
}

void CheckText(const char* text, const char* label) {
    if (text != nullptr) {
        EXPECT_LE(strlen(text), 243u) << label;
    }
}

void CheckHit(const HitRecord& hit, const char* label) {
    ASSERT_NE(hit.url, nullptr) << label;
    EXPECT_STRNE(hit.url, "-") << label;
    // Counting copies the URL by this length.
    EXPECT_EQ(hit.urlLen, strlen(hit.url)) << label;
    EXPECT_NE(hit.time, 0) << label;
    EXPECT_NE(hit.time, -1) << label;
    CheckText(hit.url, label);
    CheckText(hit.host, label);
    CheckText(hit.referrer, label);
    CheckText(hit.agent, label);
    CheckText(hit.realm, label);
    CheckText(hit.user, label);
}

// Splits bytes into physical lines the way the reader does not, so that the
// per-line entry points see every raw piece too.
std::vector<std::string> Pieces(const std::string& bytes) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

TEST_F(RobustTest, EveryEntryPointSurvivesHostileBytes) {
    const char* formats[] = {nullptr,
                             "S0123459acefhkmnpqruvwx?",
                             "T0123459acefhkmnpqruvwx?",
                             "C0123459acefhkmnpqruvwx?",
                             "S1qSTC4u",
                             "Cxe5"};
    std::string path = testing::TempDir() + "/tw_robust.log";
    for (const Input& in : HostileInputs()) {
        for (const char* format : formats) {
            Reset();
            UseZone("EST5EDT,M3.2.0,M11.1.0");
            SetGmt("1", kLevelForm);
            if (format != nullptr) SetFormat(format, kLevelForm);
            Apply();
            HitRecord hit;
            for (const std::string& piece : Pieces(in.bytes)) {
                if (LogSourceFeedLine(source, piece.data(), piece.size(), &hit))
                    CheckHit(hit, in.label);
                int32_t t = LogSourceGuessLineTime(source, piece.data(), piece.size());
                (void)t;
            }
            FILE* f = fopen(path.c_str(), "wb");
            fwrite(in.bytes.data(), 1, in.bytes.size(), f);
            fclose(f);
            LogSourceResetFormatState(source);
            ASSERT_TRUE(LogSourceOpenLog(source, path.c_str()));
            while (LogSourceParseNextLine(source, &hit)) CheckHit(hit, in.label);
            LogSourceCloseLog(source);
            SuperLong read = LogSourceGetTotalLogBytesRead(source);
            EXPECT_EQ(read.low, in.bytes.size()) << in.label;
        }
        // The date reader and the summary take the same bytes as a log and
        // as a summary file.
        Reset();
        ReportRequest req;
        memset(&req, 0, sizeof req);
        snprintf(req.logs, sizeof req.logs, "%s", path.c_str());
        CopyText(req.summary, "tw_robust_summary");
        std::string summary = testing::TempDir() + "/tw_robust_summary.TWS";
        std::string asSummary = "!Version=1.5\n!Year0=1970\n" + in.bytes;
        FILE* s = fopen(summary.c_str(), "wb");
        fwrite(asSummary.data(), 1, asSummary.size(), s);
        fclose(s);
        Init(&req, INT32_MIN, INT32_MAX);
        EXPECT_EQ(LogSourceLogFilesFound(source), 1) << in.label;
        HitRecord hit;
        while (LogSourceNextLogFile(source)) {
            while (LogSourceParseNextLine(source, &hit)) CheckHit(hit, in.label);
        }
        LogSourceNextLogFileDone(source);
        LogSourceUninit(source);
        remove(summary.c_str());
    }
    remove(path.c_str());
}

}  // namespace
}  // namespace tw
