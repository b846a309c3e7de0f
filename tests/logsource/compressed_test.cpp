// Compressed logs in the log list: dated in one forward pass, or by their
// one reading, and remembered in the summary file like any log.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "../support/files.h"
#include "compress.h"
#include "fixture.h"
#include "logsource/log_list_after_reading.h"

namespace tw {
namespace {

// Lines for the days from..to, at 01:00, with URLs /d<day>.
std::string ClfDays(int from, int to) {
    std::string text;
    for (int day = from; day <= to; day++) text += ClfLine(day, 1, "/d" + std::to_string(day));
    return text;
}

double BytesRead(const LogSource* source) {
    SuperLong total = LogSourceGetTotalLogBytesRead(source);
    return SuperLongToDouble(total.high, total.low);
}

class CompressedLogTest : public LogFolderTest {
   protected:
    CompressedLogTest() : LogFolderTest("tw_gzlog", "*.log*") {}
    // The URLs of every hit of the file, read as the analysis reads a log.
    std::vector<std::string> Urls(const std::string& path) {
        std::vector<std::string> urls;
        if (!LogSourceOpenLog(source, path.c_str())) return urls;
        HitRecord hit;
        // A reader that does not stop would run past any sane count.
        while (LogSourceParseNextLine(source, &hit) && urls.size() < 10000) urls.push_back(hit.url);
        LogSourceCloseLog(source);
        return urls;
    }
    // Opens the layer for October 2000; the listed items as name:size:first:last.
    std::vector<std::string> Open() {
        Init(&req, LocalTime(2000, 10, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        std::vector<std::string> items;
        for (const LogSummaryItem* i = LogSourceLogList(source); i != nullptr; i = i->next) {
            std::string name = std::string(i->path).substr(dir.size() + 1);
            items.push_back(name + ":" + std::to_string(i->size) + ":" +
                            std::to_string(i->firstTime) + ":" + std::to_string(i->lastTime));
        }
        return items;
    }
    std::string Item(const std::string& name, size_t size, int firstDay, int lastDay) {
        return name + ":" + std::to_string(size) + ":" +
               std::to_string(LocalTime(2000, 10, firstDay, 1)) + ":" +
               std::to_string(LocalTime(2000, 10, lastDay, 1));
    }
};

TEST_F(CompressedLogTest, MultiMemberFileIsReadWhole) {
    std::string first = ClfDays(1, 3);
    std::string second = "#rotated\n" + ClfDays(4, 6);
    std::string gz = GzipMember(first) + GzipMember(second);
    std::string path = dir + "/access.log.gz";
    WriteFile(path, gz);

    EXPECT_EQ(Urls(path), (std::vector<std::string>{"/d1", "/d2", "/d3", "/d4", "/d5", "/d6"}));
    // The total counts the bytes read from the file: the compressed ones.
    EXPECT_EQ(BytesRead(source), static_cast<double>(gz.size()));

    // The dates come from the first line of the first member and the last
    // line of the last one; the recorded size is the compressed file's.
    EXPECT_EQ(Open(), (std::vector<std::string>{Item("access.log.gz", gz.size(), 1, 6)}));
    std::vector<std::string> handed;
    HitRecord hit;
    while (LogSourceNextLogFile(source)) {
        while (LogSourceParseNextLine(source, &hit)) handed.push_back(hit.url);
    }
    LogSourceNextLogFileDone(source);
    EXPECT_EQ(handed.size(), 6u);
}

TEST_F(CompressedLogTest, DatesFollowTheRulesForWhichLinesCount) {
    // '#' lines never count; a single '!' line does not give the first date
    // but may give the last one; "!!" lines give neither.
    std::string text = "#Remark: none\n!" + ClfLine(1, 1, "/bang") + ClfDays(2, 4) + "!" +
                       ClfLine(5, 1, "/bang-last") + "!!" + ClfLine(9, 1, "/bangbang") +
                       "# 30/Oct/2000:01:00:00 trailer\n";
    std::string gz = GzipMember(text);
    WriteFile(dir + "/a.log.gz", gz);
    // A log without any dated line is listed with both times 0.
    std::string undated = GzipMember("#only comments\nno date here\n");
    WriteFile(dir + "/b.log.gz", undated);
    EXPECT_EQ(Open(),
              (std::vector<std::string>{Item("a.log.gz", gz.size(), 2, 5),
                                        "b.log.gz:" + std::to_string(undated.size()) + ":0:0"}));
}

TEST_F(CompressedLogTest, DamagedFilesGiveTheLinesBeforeTheFault) {
    std::string text = ClfDays(1, 28);
    std::string gz = GzipMember(text);
    ASSERT_GT(gz.size(), 200u);
    std::string garbled = gz;
    for (size_t i = gz.size() / 2; i < gz.size() - 8; i++) garbled[i] = static_cast<char>(0xA5);
    struct Case {
        const char* label;
        std::string bytes;
        size_t atLeast;  // hits that must come out whole
        size_t atMost;
    };
    const Case cases[] = {
        {"truncated in the middle", gz.substr(0, gz.size() / 2), 1, 28},
        {"trailer cut off", gz.substr(0, gz.size() - 4), 28, 28},
        {"garbled second half", garbled, 1, 28},
        {"header only", gz.substr(0, 10), 0, 0},
        {"magic only", gz.substr(0, 2), 0, 0},
        {"magic and garbage", gz.substr(0, 2) + std::string(300, '\xA5'), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = dir + "/damaged.log.gz";
        WriteFile(path, c.bytes);
        std::vector<std::string> urls = Urls(path);
        EXPECT_GE(urls.size(), c.atLeast);
        EXPECT_LE(urls.size(), c.atMost);
        // What came out before the fault is the start of the log, in order.
        for (size_t i = 0; i < c.atLeast && i < urls.size(); i++) {
            EXPECT_EQ(urls[i], "/d" + std::to_string(i + 1));
        }
        EXPECT_EQ(BytesRead(source), static_cast<double>(c.bytes.size()));
        Reset();
    }
    // The date reading of a truncated log keeps what it could read.
    std::string cut = gz.substr(0, gz.size() / 2);
    WriteFile(dir + "/damaged.log.gz", cut);
    std::vector<std::string> items = Open();
    ASSERT_EQ(items.size(), 1u);
    std::string prefix = "damaged.log.gz:" + std::to_string(cut.size()) + ":" +
                         std::to_string(LocalTime(2000, 10, 1, 1)) + ":";
    EXPECT_EQ(items[0].substr(0, prefix.size()), prefix);
    EXPECT_NE(items[0], prefix + "0");
}

TEST_F(CompressedLogTest, UnchangedCompressedLogIsNotReadAgain) {
    std::string gz = GzipMember(ClfDays(3, 7));
    std::string path = dir + "/old.log.gz";
    WriteFile(path, gz);
    std::vector<std::string> expected{Item("old.log.gz", gz.size(), 3, 7)};
    EXPECT_EQ(Open(), expected);
    std::string summary = ReadFile(dir + "/s_logs.TWS");
    std::string entry =
        std::to_string(gz.size()) + "," + std::to_string(LocalTime(2000, 10, 3, 1)) + "," +
        std::to_string(LocalTime(2000, 10, 7, 1)) + "," + SummaryIdentity(path) + "," + path + "\n";
    EXPECT_NE(summary.find("\n" + entry), std::string::npos) << summary;

    // The same size with contents that no longer decompress: the summary's
    // dates stand, so the file was not opened for its dates again.
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string spoiled = gz.substr(0, 2) + std::string(gz.size() - 2, 'x');
    WriteFile(path, spoiled);
    SetMtime(path, before.st_mtime);
    LogSourceUninit(source);
    EXPECT_EQ(Open(), expected);
    EXPECT_EQ(ReadFile(dir + "/s_logs.TWS"), summary);  // not rewritten either
}

TEST_F(CompressedLogTest, OnlyTheGzipMagicMeansCompressed) {
    // A plain log that begins with 0x1f but not 0x8b is read as text.
    std::string path = dir + "/plain.log";
    WriteFile(path, std::string("\x1f") + "\n" + ClfLine(2, 1, "/plain"));
    EXPECT_EQ(Urls(path), (std::vector<std::string>{"/plain"}));
}

// Reads at most two hits of each log handed out, as a run whose range ends
// early leaves a log, then what follows the reading; returns what
// LogSourceFinishReading returned.
int ReadTwoHitsOfEach(LogSource* source) {
    HitRecord hit;
    while (LogSourceNextLogFile(source)) {
        for (int i = 0; i < 2 && LogSourceParseNextLine(source, &hit); i++) {
        }
    }
    LogSourceNextLogFileDone(source);
    const char* path = nullptr;
    return LogSourceFinishReading(source, &path);
}

// The summary's line for path, without its identity; "" when none.
std::string SummaryDates(const std::string& summary, const std::string& path) {
    size_t end = summary.find("," + path + "\n");
    if (end == std::string::npos) return "";
    size_t start = summary.rfind('\n', end) + 1;
    std::string line = summary.substr(start, end - start);
    size_t third = line.find(',', line.find(',', line.find(',') + 1) + 1);
    return line.substr(0, third);
}

TEST_F(CompressedLogTest, AFirstMetLogIsDatedByItsOneReading) {
    // Under the GMT correction: the summary keeps each date's instant (the
    // stamp's -0500 applied) as its GMT clock read as local time, as for
    // plain logs, so a stamp of 01:00 is kept as 06:00.
    SetGmt("1", kLevelConfig);
    const Compression kinds[] = {Compression::kGzip, Compression::kXz, Compression::kZstd,
                                 Compression::kBzip2};
    for (Compression kind : kinds) {
        SCOPED_TRACE(CompressionName(kind));
        const std::string packed = Compressed(kind, ClfDays(10, 20));
        const std::string path = dir + "/a.log";
        WriteFile(path, packed);
        WriteFile(dir + "/b.log", ClfDays(1, 3));
        const std::string summaryPath = dir + "/s_logs.TWS";
        unlink(summaryPath.c_str());
        // The range starts well before the log's first date: the log
        // overlaps it whatever its last date, which is left to the reading.
        Init(&req, LocalTime(2000, 9, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        const LogSummaryItem* item = LogSourceLogList(source);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->path, path.c_str());
        EXPECT_EQ(item->firstTime, LocalTime(2000, 10, 10, 6));
        EXPECT_EQ(item->lastTime, item->firstTime);
        EXPECT_TRUE(item->status & LOG_ITEM_DATED_BY_READING);
        EXPECT_EQ(ReadFile(summaryPath), "");  // written after the reading

        EXPECT_EQ(ReadTwoHitsOfEach(source), 0);
        const std::string summary = ReadFile(summaryPath);
        const std::string dates = std::to_string(packed.size()) + "," +
                                  std::to_string(LocalTime(2000, 10, 10, 6)) + "," +
                                  std::to_string(LocalTime(2000, 10, 20, 6));
        EXPECT_EQ(SummaryDates(summary, path), dates) << summary;
        EXPECT_EQ(SummaryDates(summary, dir + "/b.log"),
                  std::to_string(ClfDays(1, 3).size()) + "," +
                      std::to_string(LocalTime(2000, 10, 1, 6)) + "," +
                      std::to_string(LocalTime(2000, 10, 3, 6)))
            << summary;

        // The next run takes the dates from the summary.
        LogSourceUninit(source);
        Init(&req, LocalTime(2000, 9, 1), LocalTime(2000, 10, 31, 23, 59, 59));
        item = LogSourceLogList(source);
        EXPECT_EQ(item->lastTime, LocalTime(2000, 10, 20, 6));
        EXPECT_FALSE(item->status & LOG_ITEM_DATED_BY_READING);
        LogSourceUninit(source);
        Reset();
        SetGmt("1", kLevelConfig);
    }
}

TEST_F(CompressedLogTest, ALogCutShortIsNamedAndLeftOutOfTheSummary) {
    std::string text;
    for (int i = 0; i < 5000; i++) text += ClfLine(10 + i % 10, 1, "/p" + std::to_string(i));
    const std::string packed = GzipMember(text);
    const std::string path = dir + "/a.log.gz";
    WriteFile(path, packed.substr(0, packed.size() / 2));
    WriteFile(dir + "/b.log", ClfDays(1, 3));
    Init(&req, LocalTime(2000, 9, 1), LocalTime(2000, 10, 31, 23, 59, 59));
    EXPECT_EQ(ReadTwoHitsOfEach(source), 0);
    const SkippedLog* faults = LogSourceReadFaults(source);
    ASSERT_NE(faults, nullptr);
    EXPECT_EQ(std::string(faults->path), path);
    EXPECT_EQ(faults->err, kCompressedDataCutShort);
    EXPECT_EQ(faults->next, nullptr);
    const std::string summary = ReadFile(dir + "/s_logs.TWS");
    EXPECT_EQ(SummaryDates(summary, path), "") << summary;
    EXPECT_NE(SummaryDates(summary, dir + "/b.log"), "") << summary;
}

TEST_F(CompressedLogTest, ALogEndingWithoutDatesTakesItsLastDatedLine) {
    // More undated text at the end than the reading keeps of it: the last
    // date comes from the dated line before it all the same.
    std::string junk;
    while (junk.size() < 40 * 1024) junk += "undated trailer line of no log at all\n";
    const std::string packed = XzStreamOf(ClfDays(10, 20) + junk);
    const std::string path = dir + "/a.log";
    WriteFile(path, packed);
    const std::string dates = std::to_string(packed.size()) + "," +
                              std::to_string(LocalTime(2000, 10, 10, 1)) + "," +
                              std::to_string(LocalTime(2000, 10, 20, 1));
    struct Case {
        const char* label;
        int32_t rangeFirst;  // the listing dates it whole, or the reading does
    };
    const Case cases[] = {{"dated at the listing", LocalTime(2000, 10, 9)},
                          {"dated by the reading", LocalTime(2000, 9, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        unlink((dir + "/s_logs.TWS").c_str());
        Init(&req, c.rangeFirst, LocalTime(2000, 10, 31, 23, 59, 59));
        EXPECT_EQ(ReadTwoHitsOfEach(source), 0);
        EXPECT_EQ(SummaryDates(ReadFile(dir + "/s_logs.TWS"), path), dates);
        LogSourceUninit(source);
    }
}

}  // namespace
}  // namespace tw
