// The strict reading of command-line words.
#include "config/shell_words.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// Runs CheckShellWord over a table of words and compares its result and message with each row. A
// row whose why is nullptr must be accepted with 1; the others must return 0 and give exactly the
// text shown, so rewording a message means changing its row. The rows pair near misses:
// "requests=1," passes while "requests=1,%" does not, and the escape byte in the last row must
// come back as '?'.
TEST(ShellWordsTest, Table) {
    struct Case {
        const char* word;
        const char* why;  // nullptr: accepted
    } cases[] = {
        {"subdirs=1", nullptr},
        {"SUBDIRS=1", nullptr},
        {"title=anything at all", nullptr},
        {"find=", nullptr},
        {"requests=1,10", nullptr},
        {"requests=1,10%,2", nullptr},
        {"requests=1,", nullptr},
        {"requests_top=25%", nullptr},
        {"referrers_greater=3", nullptr},
        {"priority=-5", nullptr},
        {"sy=99", nullptr},
        {"threads=4", nullptr},
        {"date=yesterday", nullptr},
        {"subdir=1", "unknown parameter subdir (see tallywhirl --help)"},
        {"requestz=1", "unknown parameter requestz (see tallywhirl --help)"},
        {"--bogus", "unknown option --bogus (see tallywhirl --help)"},
        {"-v", "unknown option -v (see tallywhirl --help)"},
        {"report", "report is not a name=value word (see tallywhirl --help)"},
        {"=1", "=1 is not a name=value word (see tallywhirl --help)"},
        {"subdirs=yes", "subdirs needs a number, not \"yes\""},
        {"subdirs=", "subdirs needs a number, not \"\""},
        {"threads=4x", "threads needs a number, not \"4x\""},
        {"requests=on", "requests needs a number, not \"on\""},
        {"requests=1,10,2,4", "requests needs a number, not \"1,10,2,4\""},
        {"requests=1,%", "requests needs a number, not \"1,%\""},
        {"logs=/var/log/*", "logs cannot be given on the command line"},
        {"sub\x1b[2Jdir=1", "unknown parameter sub?[2Jdir (see tallywhirl --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Emptied for each word, so an accepted word that is unexpectedly refused prints its own
        // message below and not one left from the row before.
        char why[512] = "";
        const int ok = CheckShellWord(c.word, why, sizeof why);
        if (c.why == nullptr) {
            EXPECT_EQ(1, ok) << why;
        } else {
            EXPECT_EQ(0, ok);
            EXPECT_STREQ(c.why, why);
        }
    }
}

}  // namespace
}  // namespace tw
