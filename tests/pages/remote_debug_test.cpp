// The remote debugging page and the masking of passwords.
#include "pages/remote_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "pages_fixture.h"

namespace tw {
namespace {

// Checks the page that echoes the configuration file with password values hidden. The first two
// tests write a file, point configFile at it, switch remote debugging on and capture the page; the
// last leaves the switch off and then names a file that does not exist. The mask is eight stars
// whatever the length of the value, so an empty password looks like any other.
TEST_F(PagesTest, RemoteDebugMasksEveryPasswordValue) {
    // On a line that starts with user, even behind a '#', every password item between semicolons
    // is masked. On other lines password counts only as the first key: "password=a=b" is masked to
    // its end, while "title=x;password=y" stays as written.
    struct Case {
        const char* label;
        std::string line;
        std::string shown;
    } cases[] = {
        {"global password line", "password=topsecret\n", "password=********\n"},
        {"any letter case", "PassWord=abc\r\n", "PassWord=********\r\n"},
        {"empty value", "password=\n", "password=********\n"},
        {"value holding =", "password=a=b\n", "password=********\n"},
        {"account line", "user=joe;password=pw1;logs=/var/log/web/*\n",
         "user=joe;password=********;logs=/var/log/web/*\n"},
        {"account line, key and item in capitals", "USER=joe;url=http://x;PASSWORD=pw;title=a=b\n",
         "USER=joe;url=http://x;PASSWORD=********;title=a=b\n"},
        {"password last, no line break", "user=ann;password=pw", "user=ann;password=********"},
        {"two password items", "user=a;password=1;password=2;\n",
         "user=a;password=********;password=********;\n"},
        {"commented-out account", "#user=old;password=gone\n", "#user=old;password=********\n"},
        {"blanks around the name", "user=b; password =x\n", "user=b; password =********\n"},
        {"other keys untouched", "UserPasswords=/etc/pw\nErrorLog=/tmp/e\n",
         "UserPasswords=/etc/pw\nErrorLog=/tmp/e\n"},
        {"not an account line", "title=x;password=y\n", "title=x;password=y\n"},
        {"markup escaped", "ExtraHeader=<b>&</b>\n", "ExtraHeader=&lt;b&gt;&amp;&lt;/b&gt;\n"},
        {"comment kept", "# settings\n", "# settings\n"},
    };
    const std::string head =
        "<html>\n<head>\n<title>Tallywhirl 1.5: Remote Debugging</title>\n</head>\n\n\n\n\n"
        "<body>\n";
    req_.remoteDebugEnabled = 1;
    std::string conf = dir_ + "/site.conf";
    CopyText(req_.configFile, conf.c_str());
    // One path serves all cases, so only c.shown varies. The whole page is compared, which also
    // catches a lost line break or stray byte.
    for (const Case& c : cases) {
        WriteFile(conf, c.line);
        std::string page = Capture([&] { RemoteDebug(&req_, &env_); });
        EXPECT_EQ(page, head + "Configuration filename=" + conf + "<p>\n" +
                            "File opened successfully; data follows immediately:<p>\n\n" + c.shown +
                            "\nEnd of file.\n</body>\n</html>\n")
            << c.label;
    }
}

// "user=joe;title=" is 15 bytes, so the title runs to byte 8195, just past the first block's 8192.
// The password value then fills bytes 8205 to 17204, with the next block edge, 16384, inside it.
TEST_F(PagesTest, RemoteDebugMasksAcrossReadBlocks) {
    // A password value that straddles the reader's 8 KiB blocks, in a line far
    // longer than a configuration line may be.
    std::string line = "user=joe;title=" + std::string(8180, 't') +
                       ";password=" + std::string(9000, 'p') + ";logs=/l\nnext=1\n";
    std::string conf = dir_ + "/big.conf";
    WriteFile(conf, line);
    CopyText(req_.configFile, conf.c_str());
    req_.remoteDebugEnabled = 1;
    std::string page = Capture([&] { RemoteDebug(&req_, &env_); });
    // The key itself holds a single p, so the search is for two in a row, as a leaked piece of the
    // value would show.
    EXPECT_EQ(page.find("pp"), std::string::npos);
    EXPECT_NE(page.find("user=joe;title=" + std::string(8180, 't') +
                        ";password=********;logs=/l\nnext=1\n\nEnd of file."),
              std::string::npos);
}

TEST_F(PagesTest, RemoteDebugDisabledOrUnreadable) {
    const std::string head =
        "<html>\n<head>\n<title>Tallywhirl 1.5: Remote Debugging</title>\n</head>\n\n\n\n\n"
        "<body>\n";
    // SetUp zeroes the request, so the switch is off here, and the page must not even name the
    // configuration file.
    EXPECT_EQ(Capture([&] { RemoteDebug(&req_, &env_); }),
              head + "Remote debugging not enabled.<p>\n");

    req_.remoteDebugEnabled = 1;
    // The brackets show that the file name is escaped on the failure path too.
    CopyText(req_.configFile, (dir_ + "/<none>.conf").c_str());
    EXPECT_EQ(Capture([&] { RemoteDebug(&req_, &env_); }),
              head + "Configuration filename=" + dir_ + "/&lt;none&gt;.conf<p>\n" +
                  "Error! Could not open the configuration file!<p>\n");
}

// ---- about and credits

}  // namespace
}  // namespace tw
