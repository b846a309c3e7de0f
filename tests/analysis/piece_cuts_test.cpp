#include "analysis/piece_cuts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tw {
namespace {

constexpr int64_t kPiece = 64;

// A file of text on disk, cut into pieces of kPiece bytes as a reading on
// threads cuts it, with the dialect fixed by probeEnd.
class CutFile {
   public:
    CutFile(const std::string& text, int64_t probeEnd) : mText(text) {
        char path[] = "/tmp/tw_piece_cuts_XXXXXX";
        mFd = mkstemp(path);
        EXPECT_GE(mFd, 0);
        unlink(path);
        EXPECT_EQ(write(mFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        mFile = FileWork{};
        mFile.size = static_cast<int64_t>(text.size());
        mFile.probeEnd = probeEnd;
        mFile.cutFd = mFd;
        mFile.firstPiece = 0;
        mFile.pieces = static_cast<size_t>(1 + (mFile.size - 1) / kPiece);
        InitPieceCuts(&mCuts, {mFile}, mFile.pieces, kPiece);
    }
    ~CutFile() { close(mFd); }
    // What a piece's start must be, found the slow way.
    int64_t ExpectedStart(size_t piece) const {
        if (piece == 0) return 0;
        int64_t from = std::max<int64_t>(static_cast<int64_t>(piece) * kPiece, mFile.probeEnd);
        size_t lf = mText.find('\n', static_cast<size_t>(from));
        return lf == std::string::npos ? mFile.size : static_cast<int64_t>(lf) + 1;
    }
    PieceCuts* Cuts() { return &mCuts; }
    const FileWork& File() const { return mFile; }

   private:
    std::string mText;
    int mFd = -1;
    FileWork mFile;
    PieceCuts mCuts;
};

std::string Lines(int count, size_t width) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += std::string(width, static_cast<char>('a' + i % 26)) + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string text;
    int64_t probeEnd;
};

std::vector<Case> Cases() {
    const std::string lines = Lines(20, 30);
    return {
        {"short lines", lines, 31},
        {"a line over many pieces", lines + std::string(1000, 'x') + "\n" + lines, 31},
        {"a long last line without a line feed", lines + std::string(700, 'x'), 31},
        {"no line feed at all", std::string(500, 'x'), 0},
        {"a line feed at a piece's last byte",
         std::string(kPiece - 1, 'x') + "\n" + std::string(kPiece - 1, 'y') + "\n" + lines, 0},
        {"the dialect fixed pieces beyond", lines, 5 * kPiece + 10},
    };
}

// In any order of asking, every start is the first line feed's after the
// piece's offset, and each byte of the file is looked at once at most: a
// long line is not read again from every piece it covers.
TEST(PieceCuts, StartsFollowTheFirstLineFeedAndEachByteIsReadOnce) {
    for (const Case& c : Cases()) {
        for (int reversed : {0, 1}) {
            CutFile cut(c.text, c.probeEnd);
            const size_t pieces = cut.File().pieces;
            for (size_t i = 0; i < pieces; i++) {
                size_t piece = reversed ? pieces - 1 - i : i;
                EXPECT_EQ(PieceStart(cut.Cuts(), cut.File(), piece), cut.ExpectedStart(piece))
                    << c.name << ", piece " << piece << (reversed ? ", reversed" : "");
            }
            EXPECT_LE(cut.Cuts()->bytesSearched.load(), cut.File().size) << c.name;
        }
    }
}

// Threads asking for the pieces at once, each in an order of its own, all
// get the starts and lengths of one thread, and no piece is read twice.
TEST(PieceCuts, ThreadsAskingAtOnceGetTheSameCuts) {
    for (const Case& c : Cases()) {
        CutFile cut(c.text, c.probeEnd);
        const size_t pieces = cut.File().pieces;
        std::vector<int64_t> lengths;
        {
            CutFile alone(c.text, c.probeEnd);
            for (size_t p = 0; p < pieces; p++)
                lengths.push_back(PieceLength(alone.Cuts(), alone.File(), p));
        }
        constexpr int kThreads = 8;
        std::vector<std::vector<int64_t>> seen(kThreads, std::vector<int64_t>(pieces));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++) {
            threads.emplace_back([&cut, &seen, pieces, t] {
                std::vector<size_t> order(pieces);
                for (size_t p = 0; p < pieces; p++) order[p] = p;
                std::shuffle(order.begin(), order.end(), std::mt19937(t));
                for (size_t p : order) seen[t][p] = PieceLength(cut.Cuts(), cut.File(), p);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kThreads; t++) EXPECT_EQ(seen[t], lengths) << c.name << ", " << t;
        EXPECT_LE(cut.Cuts()->bytesSearched.load(), cut.File().size) << c.name;
    }
}

}  // namespace
}  // namespace tw
