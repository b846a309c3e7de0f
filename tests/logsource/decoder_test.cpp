// The compressed forms of a log: each found by its magic bytes whatever the
// file's name, read hit by hit, a damaged one read up to its fault and the
// fault told; the two gzip inflaters give the same bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/files.h"
#include "compress.h"
#include "fixture.h"
#include "logsource/compressed_reading.h"

namespace tw {
namespace {

const Compression kForms[] = {Compression::kGzip, Compression::kXz, Compression::kZstd,
                              Compression::kBzip2};

// Lines /n0 .. /n<count-1>, in October 2000.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; i++) text += ClfLine(1 + i % 28, 1, "/n" + std::to_string(i));
    return text;
}

std::vector<std::string> NumberedUrls(int count) {
    std::vector<std::string> urls;
    for (int i = 0; i < count; i++) urls.push_back("/n" + std::to_string(i));
    return urls;
}

class DecoderTest : public LogFolderTest {
   protected:
    DecoderTest() : LogFolderTest("tw_decoder", "*") {}
    // Every hit of the file, read as the analysis reads a log; *fault is
    // the reader's reason for stopping early (0: none).
    std::vector<std::string> Urls(const std::string& path, int* fault = nullptr) {
        std::vector<std::string> urls;
        LogSourceResetFormatState(source);
        if (!LogSourceOpenLog(source, path.c_str())) return urls;
        HitRecord hit;
        while (LogSourceParseNextLine(source, &hit) && urls.size() < 100000)
            urls.push_back(hit.url);
        if (fault != nullptr) *fault = source->reader.file.readFault;
        LogSourceCloseLog(source);
        return urls;
    }
};

TEST_F(DecoderTest, EveryFormIsReadByItsMagicWhateverItsName) {
    const std::string text = NumberedLines(3000);
    struct Case {
        const char* name;
        Compression kind;
        int pieces;  // members, streams or frames written one after another
    };
    const Case cases[] = {
        {"access.log.1.gz", Compression::kGzip, 1},
        {"access.log.2", Compression::kGzip, 3},
        {"access.log.3.gz", Compression::kXz, 1},
        {"access.log.4", Compression::kXz, 2},
        {"access.log.5.zst", Compression::kZstd, 1},
        {"access.log.6", Compression::kZstd, 4},
        {"access.log.7.bz2", Compression::kBzip2, 1},
        {"access.log.8", Compression::kBzip2, 2},
        // Plain text under a compressed form's name is read as text.
        {"access.log.9.gz", Compression::kNone, 1},
        {"access.log.10.xz", Compression::kNone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        const size_t share = text.size() / static_cast<size_t>(c.pieces);
        for (int i = 0; i < c.pieces; i++) {
            size_t from = static_cast<size_t>(i) * share;
            size_t len = i + 1 == c.pieces ? std::string::npos : share;
            bytes += Compressed(c.kind, text.substr(from, len));
        }
        const std::string path = dir + "/" + c.name;
        WriteFile(path, bytes);
        int fault = -100;
        LogSource* before = source;
        SuperLong start = LogSourceGetTotalLogBytesRead(before);
        EXPECT_EQ(Urls(path, &fault), NumberedUrls(3000));
        EXPECT_EQ(fault, 0);
        // The bytes read are the file's: the compressed ones.
        SuperLong end = LogSourceGetTotalLogBytesRead(source);
        EXPECT_EQ(end.low - start.low, bytes.size());
    }
}

TEST_F(DecoderTest, DamagedFormsGiveTheLinesBeforeTheFaultAndSayWhy) {
    const std::string text = NumberedLines(20000);
    for (Compression kind : kForms) {
        SCOPED_TRACE(CompressionName(kind));
        const std::string whole = Compressed(kind, text);
        std::string garbled = whole;
        // The last quarter: a bzip2 block is decoded whole or not at all.
        for (size_t i = whole.size() / 4 * 3; i < whole.size() - 8; i++) garbled[i] ^= 0x5A;
        struct Case {
            const char* label;
            std::string bytes;
            int fault;  // 0: any fault but none
            // Lines that come whole and in order; -1: all but the one the
            // fault cut. Garbled data may decode to garbage before the
            // form's check finds it.
            int whole;
        };
        const Case cases[] = {
            {"cut in the middle", whole.substr(0, whole.size() / 2), kCompressedDataCutShort, -1},
            {"magic only", whole.substr(0, 6), kCompressedDataCutShort, -1},
            {"garbled last quarter", garbled, 0, 100},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            const std::string path = dir + "/damaged";
            WriteFile(path, c.bytes);
            int fault = 0;
            std::vector<std::string> urls = Urls(path, &fault);
            if (c.fault != 0)
                EXPECT_EQ(fault, c.fault);
            else
                EXPECT_NE(fault, 0);
            EXPECT_LT(urls.size(), 20000u);
            size_t sound =
                c.whole < 0 ? (urls.empty() ? 0 : urls.size() - 1) : static_cast<size_t>(c.whole);
            ASSERT_GE(urls.size(), sound);
            std::vector<std::string> expected = NumberedUrls(static_cast<int>(sound));
            EXPECT_EQ(std::vector<std::string>(urls.begin(), urls.begin() + sound), expected);
            // The line the fault cut, if any, is the start of the next one.
            if (c.whole < 0 && !urls.empty()) {
                const std::string next = "/n" + std::to_string(sound);
                EXPECT_EQ(next.compare(0, urls.back().size(), urls.back()), 0);
            }
        }
    }
}

// Every byte a decoder gives, its fault and the compressed bytes it read.
struct Decoded {
    std::string bytes;
    int fault;
    int64_t bytesIn;
};

Decoded DecodeGzip(const std::string& path, GzipInflater inflater) {
    Decoded out = {"", -100, 0};
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return out;
    CompressedReading* reading = CompressedReadingOpenGzip(fd, inflater);
    if (reading == nullptr) return out;
    unsigned char block[8192];
    size_t got;
    while ((got = CompressedReadingTake(reading, block, sizeof block)) != 0)
        out.bytes.append(reinterpret_cast<char*>(block), got);
    out.fault = CompressedReadingFault(reading);
    out.bytesIn = CompressedReadingBytesIn(reading);
    CompressedReadingClose(reading);
    return out;
}

// The gzip files among the test fixtures, by their magic.
void FindGzipFixtures(const std::string& at, std::vector<std::string>* found) {
    DIR* d = opendir(at.c_str());
    if (d == nullptr) return;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = at + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            FindGzipFixtures(path, found);
            continue;
        }
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        if (CompressionOfFd(fd) == Compression::kGzip) found->push_back(path);
        close(fd);
    }
    closedir(d);
}

TEST_F(DecoderTest, BothGzipInflatersGiveTheSameBytes) {
    if (!HaveFastGzipInflater()) GTEST_SKIP() << "built without the fast inflater";
    const std::string big = NumberedLines(40000);  // many windows, many chunks
    const std::string member = GzipMember(big);
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"one member", member},
        {"three members, one empty", GzipMember("a\n") + GzipMember("") + member},
        {"garbage after the last member", member + "trailing text\n"},
        {"cut in the middle", member.substr(0, member.size() / 2)},
        {"trailer cut off", member.substr(0, member.size() - 3)},
        {"check damaged", member.substr(0, member.size() - 8) + "\x01\x02\x03\x04" +
                              member.substr(member.size() - 4)},
        {"magic and garbage", "\x1f\x8b" + std::string(300, '\xA5')},
        // zlib refuses a reserved header flag; the fast inflater must too.
        {"reserved flag set", member.substr(0, 3) + "\x40" + member.substr(4)},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(dir + "/" + std::to_string(paths.size()) + ".gz");
        WriteFile(paths.back(), c.bytes);
    }
    FindGzipFixtures(std::string(TW_TEST_DATA_DIR) + "/..", &paths);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Decoded fast = DecodeGzip(path, GzipInflater::kFast);
        Decoded zlib = DecodeGzip(path, GzipInflater::kZlib);
        EXPECT_TRUE(fast.bytes == zlib.bytes) << fast.bytes.size() << " " << zlib.bytes.size();
        EXPECT_EQ(fast.fault != 0, zlib.fault != 0);
        EXPECT_EQ(fast.bytesIn, zlib.bytesIn);
    }
    EXPECT_EQ(DecodeGzip(paths[0], GzipInflater::kFast).bytes, big);
}

TEST_F(DecoderTest, AReadErrorEndsAPlainLogAndIsTold) {
    // A directory opened as a log fails at its first read (EISDIR).
    int fd = open(dir.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ReadingNote note;
    LogFile* log = &source->reader.file;
    ASSERT_TRUE(LogFileOpenFd(log, fd));
    log->note = &note;
    EXPECT_EQ(LogFileReadLine(log, &source->reader.line), 0);
    EXPECT_EQ(log->readFault, EISDIR);
    LogFileClose(log);
    EXPECT_EQ(note.fault.load(), EISDIR);
}

}  // namespace
}  // namespace tw
