// The configuration file: global keys, account lines, the early stop and
// the line reader's limits.
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/text.h"
#include "config/param.h"
#include "config_fixture.h"
#include "logsource/settings.h"

namespace tw {
namespace {

class ConfigFileTest : public ConfigFixture {
   protected:
    // Replaces site.conf, selects it and the user, and returns 1 when an account line matched and
    // 0 when none did. It does not reset the request: words given to CompareParam beforehand stay
    // in force, which the precedence tests rely on, and a test that wants a clean second run must
    // call initialize first.
    int Parse(const std::string& text, const char* user = "joe") {
        WriteFile("site.conf", text);
        CopyText(req.configFile, "site.conf");
        CopyText(req.username, user);
        return ParseConfigFile(&req, &env);
    }
};

// The key and the name both match in another case, and the home address loses its trailing slash.
TEST_F(ConfigFileTest, AccountKeyAndPrefixIgnoreCase) {
    EXPECT_EQ(1, Parse("USER=Joe;url=http://x.example/;logs=/var/log/%user%/access*\n"));
    EXPECT_STREQ("http://x.example", req.homeUrl);
    EXPECT_STREQ("/var/log/Joe/access*", req.logs);  // the account's spelling
}

// The name has to match in full up to the semicolon, so joe finds neither the longer joey nor the
// shorter jo. An empty user name matches only the account line whose name is empty, not the first
// account in the file.
TEST_F(ConfigFileTest, AccountNameMatchesWithItsSemicolon) {
    EXPECT_EQ(0, Parse("user=joey;logs=/a\nuser=jo;logs=/b\n"));
    EXPECT_STREQ("", req.logs);
    initialize(&req, &env);
    EXPECT_EQ(1, Parse("user=joey;logs=/a\nuser=;logs=/empty\n", ""));
    EXPECT_STREQ("/empty", req.logs);
}

TEST_F(ConfigFileTest, GlobalLinesApplyInOrderUnlessSmartParsingStops) {
    // Without SmartParsing the file is read to its end, so a global line below the account still
    // replaces the account's 10 with 5.
    EXPECT_EQ(1, Parse("user=joe;priority=10\nPriority=5\n"));
    EXPECT_EQ(5, req.priority);

    initialize(&req, &env);
    // With SmartParsing on, reading ends at the matching account line and Priority=5 is never
    // reached.
    EXPECT_EQ(1, Parse("SmartParsing=1\nuser=joe;priority=10\nPriority=5\n"));
    EXPECT_EQ(10, req.priority);

    // A SmartParsing line after the account stops right after itself.
    initialize(&req, &env);
    EXPECT_EQ(1, Parse("user=joe;priority=10\nSmartParsing=1\nPriority=5\n"));
    EXPECT_EQ(10, req.priority);

    // Without SmartParsing every matching account line applies, in order.
    initialize(&req, &env);
    // The second line names only the title, so subdirs keeps the value from the first line.
    EXPECT_EQ(1, Parse("user=joe;title=first;subdirs=1\nuser=joe;title=second\n"));
    EXPECT_STREQ("second", req.title);
    EXPECT_EQ(1, req.subdirs);
    initialize(&req, &env);
    EXPECT_EQ(1, Parse("SmartParsing=1\nuser=joe;title=first\nuser=joe;title=second\n"));
    EXPECT_STREQ("first", req.title);
}

// Comments, a line without an equals sign and an unknown key are passed over without ending the
// read, and known keys match in any case.
TEST_F(ConfigFileTest, GlobalKeys) {
    EXPECT_EQ(1, Parse("# comment=ignored\n"
                       "; another=ignored\n"
                       "no equals sign here\n"
                       "Unknown=1\n"
                       "networks=/etc/tw/networks\n"
                       "ERRORLOG=/var/log/tw.err\n"
                       "RemoteDebugEnabled=1\n"
                       "Debug=2\n"
                       "UserPasswords=/etc/tw/passwd\n"
                       "InternalIp=10.,example.com\n"
                       "SmartMemoryKeepEntries=50\n"
                       "SmartMemoryReclaimSize=200\n"
                       "SmartMemoryMaxMemoryToAllocate=99999999999\n"
                       "FlushToServer=1\n"
                       "search_casesensitive=1\n"
                       "search=Example,example.com,q\n"
                       "ExtraFooter=<b>a=b</b>\n"
                       "DateFormat=DMY\n"
                       "user=joe;search=1,10\n"));
    EXPECT_STREQ("/etc/tw/networks", req.networks);
    EXPECT_STREQ("/var/log/tw.err", req.errorLog);
    EXPECT_EQ(1, req.remoteDebugEnabled);
    EXPECT_EQ(2, req.debug);
    // Each kind of source that sets debug leaves its own bit. A global line leaves 8; the
    // parameter tests show 4 for a shell word and 16 for an account line.
    EXPECT_EQ(8, req.debugSources);
    EXPECT_STREQ("/etc/tw/passwd", req.userPasswords);
    EXPECT_STREQ("10.,example.com", req.internalIp);
    EXPECT_EQ(50, req.smartMemoryKeepEntries);
    EXPECT_EQ(200, req.smartMemoryReclaimSize);
    // 99,999,999,999 does not fit 32 bits and saturates instead of wrapping.
    EXPECT_EQ(INT32_MAX, req.smartMemoryMaxMemoryToAllocate);
    EXPECT_EQ(1, req.flushToServer);
    EXPECT_EQ(1, req.searchCaseSensitive);
    ASSERT_NE(nullptr, req.extraFooter);
    EXPECT_STREQ("<b>a=b</b>", req.extraFooter);  // a value keeps its "="
    EXPECT_EQ(DateOrder::kDmy, DateOrderOf(&req.logSource));
    // The global search line holds no ";", so it defines no engine; the
    // account item is the switch.
    EXPECT_EQ(1, req.search.enabled);
    EXPECT_EQ(10, req.search.top);
    EXPECT_STREQ("/tallywhirl", req.tallywhirlPath);
}

// The word is applied first and the file afterwards, as in a real run. For dns a form value of 0
// leaves the choice to the file, while a non-zero one stays even against a 0 in the file. For
// smart memory either side can switch it off and neither can switch it back on.
TEST_F(ConfigFileTest, FormAndFileSettingsMeet) {
    struct Case {
        const char* label;
        const char* form;
        const char* file;
        int dns;
        int smart;
    } cases[] = {
        {"file turns dns on", "dnslookupenabled=0", "DNSLookupEnabled=1", 1, 1},
        {"form's non-zero dns wins", "dnslookupenabled=2", "DNSLookupEnabled=0", 2, 1},
        {"file turns smart memory off", "x=1", "SmartMemoryEnabled=0", 0, 0},
        {"form's disable wins", "smartmemorydisabled=1", "SmartMemoryEnabled=1", 0, 0},
    };
    for (const Case& c : cases) {
        initialize(&req, &env);
        // The words are given as shell words because a CGI form may not set these two switches.
        CompareParam(c.form, &req, &env, kShell);
        Parse(std::string(c.file) + "\nuser=joe;\n");
        EXPECT_EQ(c.dns, req.dnsLookupEnabled) << c.label;
        EXPECT_EQ(c.smart, req.smartMemoryEnabled) << c.label;
    }
}

// A thread count is taken from a shell word or a global line, with the shell word stronger
// although the file is read later. CGI form words and account items must have no effect, so
// neither a visitor nor a single account decides how many threads the server runs; with nothing
// set the count stays 0.
TEST_F(ConfigFileTest, ThreadsComeFromTheFileOrTheShellOnly) {
    struct Case {
        const char* label;
        ParamSource wordSource;
        const char* word;
        const char* lines;
        int threads;
    } cases[] = {
        {"default", kShell, "x=1", "user=joe;\n", 0},
        {"file key", kShell, "x=1", "threads=4\nuser=joe;\n", 4},
        {"shell word beats the file", kShell, "threads=2", "Threads=4\nuser=joe;\n", 2},
        {"shell word of 1", kShell, "threads=1", "user=joe;\n", 1},
        {"form word ignored", kCgiForm, "threads=3", "user=joe;\n", 0},
        {"form word leaves the file's", kCgiForm, "threads=3", "Threads=5\nuser=joe;\n", 5},
        {"account item ignored", kShell, "x=1", "user=joe;threads=6\n", 0},
    };
    for (const Case& c : cases) {
        initialize(&req, &env);
        CompareParam(c.word, &req, &env, c.wordSource);
        Parse(c.lines);
        EXPECT_EQ(c.threads, req.threads) << c.label;
    }
}

// From weakest to strongest the sources are the global line, the form or shell word, and the
// account item. Strength decides, not position: a global line below the account item does not
// replace it. An unknown value must not count as a choice, so style=fancy leaves the way open for
// Style=modern in the file.
TEST_F(ConfigFileTest, StyleFromEverySourceTheFileOnlyByDefault) {
    struct Case {
        const char* label;
        ParamSource wordSource;
        const char* word;
        const char* lines;
        PageStyle style;
    } cases[] = {
        {"default", kShell, "x=1", "user=joe;\n", PageStyle::kDefault},
        {"file key", kShell, "x=1", "Style=modern\nuser=joe;\n", PageStyle::kModern},
        {"file key after the account", kShell, "x=1", "user=joe;\nstyle=MODERN\n",
         PageStyle::kModern},
        {"shell word beats the file", kShell, "style=classic", "Style=modern\nuser=joe;\n",
         PageStyle::kClassic},
        {"form field beats the file", kCgiForm, "style=modern", "Style=classic\nuser=joe;\n",
         PageStyle::kModern},
        {"account item beats the form", kCgiForm, "style=classic", "user=joe;style=modern\n",
         PageStyle::kModern},
        {"account item beats a later file key", kShell, "x=1",
         "user=joe;style=classic\nStyle=modern\n", PageStyle::kClassic},
        {"unknown value ignored", kShell, "style=fancy", "Style=modern\nuser=joe;\n",
         PageStyle::kModern},
    };
    for (const Case& c : cases) {
        initialize(&req, &env);
        CompareParam(c.word, &req, &env, c.wordSource);
        Parse(c.lines);
        EXPECT_EQ(c.style, req.style) << c.label;
    }
}

// The form or shell word chooses for one run; an account line is the
// account's default and a global line everyone's, whichever comes first.
TEST_F(ConfigFileTest, OutputFromEverySourceByStrength) {
    struct Case {
        const char* label;
        ParamSource wordSource;
        const char* word;
        const char* lines;
        OutputFormat output;
    } cases[] = {
        {"default", kShell, "x=1", "user=joe;\n", OutputFormat::kHtml},
        {"shell word", kShell, "output=json", "user=joe;\n", OutputFormat::kJson},
        {"form field, any case", kCgiForm, "OUTPUT=Csv", "user=joe;\n", OutputFormat::kCsv},
        {"global line", kShell, "x=1", "Output=csv\nuser=joe;\n", OutputFormat::kCsv},
        {"account line", kShell, "x=1", "user=joe;output=json\n", OutputFormat::kJson},
        {"account beats a later global line", kShell, "x=1", "user=joe;output=json\noutput=csv\n",
         OutputFormat::kJson},
        {"account beats an earlier global line", kShell, "x=1",
         "output=csv\nuser=joe;output=json\n", OutputFormat::kJson},
        {"form beats both", kCgiForm, "output=html", "output=csv\nuser=joe;output=json\n",
         OutputFormat::kHtml},
        {"unknown word changes nothing", kShell, "output=xml", "output=csv\nuser=joe;\n",
         OutputFormat::kCsv},
    };
    for (const Case& c : cases) {
        initialize(&req, &env);
        CompareParam(c.word, &req, &env, c.wordSource);
        // Unlike the style, the form or shell word here beats the account item. The word is
        // applied before the file is read, so a row it wins proves that later lines do not
        // overwrite it, and output=xml must not hold that strength: the global csv still gets
        // through.
        Parse(c.lines);
        EXPECT_EQ(c.output, req.output) << c.label;
    }
}

// Three sources meet in one run. The account's date order MDY beats both the earlier shell word
// YMD and the later global DMY, and the account's header likewise survives the global one that
// follows it.
TEST_F(ConfigFileTest, LevelsOfAccountAndFile) {
    CompareParam("dateformat=YMD", &req, &env, kShell);
    Parse(
        "user=joe;extraheader=<b>acct</b>;dateformat=MDY\nExtraHeader=<i>file</i>\n"
        "DateFormat=DMY\n");
    ASSERT_NE(nullptr, req.extraHeader);
    EXPECT_STREQ("<b>acct</b>", req.extraHeader);
    EXPECT_EQ(DateOrder::kMdy, DateOrderOf(&req.logSource));
}

TEST_F(ConfigFileTest, TallywhirlPathLosesOneTrailingSlash) {
    Parse("TallywhirlPath=/images/tool/\nuser=joe;\n");
    EXPECT_STREQ("/images/tool", req.tallywhirlPath);
    initialize(&req, &env);
    // The file holds two backslashes at the end of this path; one is removed and the other stays.
    Parse("TallywhirlPath=C:\\tw\\\\\nuser=joe;\n");
    EXPECT_STREQ("C:\\tw\\", req.tallywhirlPath);
}

TEST_F(ConfigFileTest, LongLinesAreCutAndTheirRestDropped) {
    // The tail of the long line would set Priority=9 if it were read as a
    // line of its own.
    std::string longLine = "ExtraHeader=" + std::string(1600, 'x') + "Priority=9\r\n";
    EXPECT_EQ(1, Parse(longLine + "Priority=7\r\nuser=joe;title=t"));  // no final break
    ASSERT_NE(nullptr, req.extraHeader);
    // The line buffer keeps kLineSize - 1 characters and a terminator. The 12 characters of
    // "ExtraHeader=" use part of that room, and the rest is left for the value.
    EXPECT_EQ(std::string(kLineSize - 1 - 12, 'x'), req.extraHeader);
    EXPECT_EQ(7, req.priority);
    // The last line has no line break and must still be read.
    EXPECT_STREQ("t", req.title);
}

TEST_F(ConfigFileTest, LinesAcrossBlockBoundaries) {
    // Many lines, so that some straddle the reader's 8192-byte blocks.
    std::string text;
    // The text is 26,890 bytes long, more than three blocks of 8192. Line lengths vary with the
    // number of digits, and the final value must be that of the last line.
    for (int i = 0; i < 2000; i++) text += "Priority=" + std::to_string(i) + "\n";
    EXPECT_EQ(1, Parse(text + "user=joe;title=end\n"));
    EXPECT_EQ(1999, req.priority);
    EXPECT_STREQ("end", req.title);
}

// Parse is not used here because it would create the file that has to be absent. The name asked
// for does not exist, so the default name in the same directory is opened instead.
TEST_F(ConfigFileTest, MissingFileFallsBackToDefaultName) {
    WriteFile("tallywhirl.conf", "user=joe;title=default file\n");
    CopyText(req.configFile, "missing.conf");
    CopyText(req.username, "joe");
    EXPECT_EQ(1, ParseConfigFile(&req, &env));
    EXPECT_STREQ("default file", req.title);
}

// The scratch directory holds no default file either. The credits page can do without a
// configuration, so the call returns 0; the debug page cannot, so the run ends with error 9.
TEST_F(ConfigFileTest, NoFileAtAll) {
    CopyText(req.configFile, "missing.conf");
    req.specialPage = SpecialPage::kCredits;
    EXPECT_EQ(0, ParseConfigFile(&req, &env));
    req.specialPage = SpecialPage::kRemoteDebug;
    // The output goes to stderr so that the message can be matched there. The expected exit status
    // is 0, and exit(5) is reached only if ParseConfigFile returns, which would fail the check.
    TW_EXPECT_EXIT(
        {
            SetOutStream(stderr);
            ParseConfigFile(&req, &env);
            exit(5);
        },
        0, "Error #9: Could not open configuration file");
}

// The account is found ignoring case; its items take the account's own
// spelling, never the typed one.
TEST_F(ConfigFileTest, UserPlaceholderTakesTheAccountsSpelling) {
    EXPECT_EQ(1, Parse("user=joe;logs=logs/%user%/access*;url=http://%user%.example\n", "JOE"));
    EXPECT_STREQ("logs/joe/access*", req.logs);
    EXPECT_STREQ("http://joe.example", req.homeUrl);
    initialize(&req, &env);
    EXPECT_EQ(1, Parse("USER=Ann;logs=/w/%user%\n", "ann"));
    EXPECT_STREQ("/w/Ann", req.logs);
}

// An account password of over 255 characters is refused at reading, with
// a line in the error log that names the account.
TEST_F(ConfigFileTest, OverlongAccountPasswordIsLogged) {
    // The ErrorLog line stands above the account, so the log's name is known by the time the
    // password is read. 300 characters are refused, and 255 below is the longest length accepted.
    EXPECT_EQ(1, Parse("ErrorLog=err.log\nuser=joe;password=" + std::string(300, 'p') + "\n"));
    EXPECT_EQ(1, req.accountPasswordTooLong);
    const std::string log = ReadFile("err.log");
    EXPECT_NE(std::string::npos, log.find("account joe is longer than 255 characters")) << log;
    initialize(&req, &env);
    EXPECT_EQ(1, Parse("ErrorLog=err2.log\nuser=joe;password=" + std::string(255, 'p') + "\n"));
    EXPECT_EQ(0, req.accountPasswordTooLong);
    EXPECT_EQ(std::string(255, 'p'), req.accountPassword);
}

// Whether the file read is the runner's own and writable by no one else.
TEST_F(ConfigFileTest, OwnerOfTheConfigurationIsNoted) {
    // This first call only creates the file so that chmod has something to change. The next one
    // rewrites it in place, which keeps the mode 0600 for the read that is checked.
    EXPECT_EQ(1, Parse("user=joe;trusted=1\n"));
    chmod("site.conf", 0600);
    EXPECT_EQ(1, Parse("user=joe;trusted=1\n"));
    EXPECT_EQ(1, req.configOwnedByRunner);
    EXPECT_EQ(1, req.trusted);
    // Write permission for the group is enough to lose the mark, even though the owner is
    // unchanged.
    chmod("site.conf", 0664);
    initialize(&req, &env);
    // initialize put the file name and the user back to their defaults, so both are set again by
    // hand.
    CopyText(req.configFile, "site.conf");
    CopyText(req.username, "joe");
    EXPECT_EQ(1, ParseConfigFile(&req, &env));
    EXPECT_EQ(0, req.configOwnedByRunner);
}

TEST_F(ConfigFileTest, LongAccountItemsAreCut) {
    EXPECT_EQ(1, Parse("user=joe;title=" + std::string(400, 'a') + ";subdirs=1\n"));
    // The limit covers the whole item with its key: the 6 characters of "title=" count towards
    // kFieldSize - 1. The item after the cut one must still be found at its semicolon.
    EXPECT_EQ(std::string(kFieldSize - 1 - 6, 'a'), req.title);
    EXPECT_EQ(1, req.subdirs);
}

// Each complete placeholder in an item is replaced, also when there are several, and an unfinished
// "%user" stays as it is.
TEST(InsertUserNameTest, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"logs=/var/log/%user%/access*", "logs=/var/log/joe/access*"},
        {"url=http://%user%.example/~%user%", "url=http://joe.example/~joe"},
        {"title=plain", "title=plain"},
        {"%user%", "joe"},
        {"%user", "%user"},
    };
    for (const Case& c : cases) {
        char item[kFieldSize];
        CopyText(item, c.in);
        // The item is rewritten in its own buffer, so the function needs the full size to know how
        // far the text may grow.
        InsertUserName("joe", item, sizeof item);
        EXPECT_STREQ(c.out, item) << c.in;
    }
    // Growth is cut at 243 characters.
    char item[kFieldSize];
    CopyText(item, "%user%%user%%user%");
    // Three names of 90 characters would make 270, more than the buffer holds.
    InsertUserName(std::string(90, 'u').c_str(), item, sizeof item);
    EXPECT_EQ(std::string(kFieldSize - 1, 'u'), item);
}

}  // namespace
}  // namespace tw
