// A file of a reading on threads is opened again only as the file the log
// list handed out: under its path while it is still that file (device and
// inode), or through the descriptor held since the listing.
#include "analysis/piece_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw {
namespace {

static void Write(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

// Each case lists the file, changes what its path names, and opens it
// again as the probe, the cuts and the pieces do.
TEST(PieceFilesTest, AFileIsOpenedAgainOnlyAsTheListedFile) {
    enum class Change { kNone, kReplaced, kRemoved };
    const struct {
        const char* label;
        Change change;
        bool held;
        bool opens;
    } cases[] = {
        {"unchanged", Change::kNone, false, true},
        {"another file renamed over the path", Change::kReplaced, false, false},
        {"removed", Change::kRemoved, false, false},
        {"replaced, but held since the listing", Change::kReplaced, true, true},
        {"removed, but held since the listing", Change::kRemoved, true, true},
    };
    char tmpl[] = "/tmp/tw_pieces_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string path = dir + "/access_log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Write(path, "listed\n");
        FileWork file = {};
        file.path = path.c_str();
        file.fd = -1;
        file.cutFd = -1;
        int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        file.dev = static_cast<uint64_t>(st.st_dev);
        file.ino = static_cast<uint64_t>(st.st_ino);
        int room = 1;
        if (c.held) HoldListedFile(&file, fd, &room);
        close(fd);
        if (c.held) {
            ASSERT_GE(file.fd, 0);
            file.path = file.heldPath;
        }
        if (c.change == Change::kReplaced) {
            Write(dir + "/other", "other\n");
            ASSERT_EQ(rename((dir + "/other").c_str(), path.c_str()), 0);
        } else if (c.change == Change::kRemoved) {
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        int again = OpenListedFd(file);
        EXPECT_EQ(again >= 0, c.opens);
        if (again >= 0) close(again);
        LogFile log;
        LogFileReset(&log);
        file.split = 1;
        EXPECT_EQ(OpenPiece(file, &log, 0, -1), c.opens ? 1 : 0);
        LineBuf line;
        if (c.opens) {
            ASSERT_EQ(ReadLineInto(log.file, &line), 6);
            EXPECT_STREQ(line.text, "listed");
        }
        LogFileClose(&log);
        if (file.fd >= 0) close(file.fd);
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace tw
