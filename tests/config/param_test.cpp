// The parameter table: names, sources, switches, years and levelled texts.
#include "config/param.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "../support/reset_fixture.h"
#include "logsource/settings.h"
#include "request/request_flow.h"

namespace tw {
namespace {

// Each test starts with an initialized request. Words applied one after another act on that same
// request, so a later expectation can depend on what earlier words left behind.
class ParamTest : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        initialize(&req, &env);
    }
    void TearDown() override {
        EndTallywhirlCleanup(&req);
        ResetFixture::TearDown();
    }
    // Despite its name this applies the text as a shell word. What holds for a CGI form alone is
    // tested with kCgiForm directly.
    void Form(const char* text) { CompareParam(text, &req, &env, kShell); }
    void Ini(const char* text) { CompareParam(text, &req, &env, kAccountLine); }

    ReportRequest req;
    CgiEnvironment env;
};

TEST_F(ParamTest, SwitchForms) {
    Form("requests=1");
    EXPECT_EQ(1, req.requests.enabled);
    EXPECT_EQ(0, req.requests.top);
    EXPECT_EQ(0, req.requests.greater);

    // The items of a switch are, in order, on or off, the top count with an optional percent sign,
    // and the lower bound. Here that gives 1, 10 as a percentage, and 5.
    Form("referrers=1,10%,5");
    EXPECT_EQ(1, req.referrers.enabled);
    EXPECT_EQ(10, req.referrers.top);
    EXPECT_EQ(1, req.referrers.topIsPercent);
    EXPECT_EQ(5, req.referrers.greater);

    Form("referrers=1,20");  // percent is never cleared; greater becomes 0
    EXPECT_EQ(20, req.referrers.top);
    EXPECT_EQ(1, req.referrers.topIsPercent);
    EXPECT_EQ(0, req.referrers.greater);

    // The suffixes _greater and _top set one part of a switch and leave the on/off part alone.
    Form("badurls_greater=3");
    EXPECT_EQ(0, req.badUrls.enabled);
    EXPECT_EQ(0, req.badUrls.top);
    EXPECT_EQ(3, req.badUrls.greater);

    Form("DOMAINS_TOP=25%");
    EXPECT_EQ(25, req.domains.top);
    EXPECT_EQ(1, req.domains.topIsPercent);

    Form("domaintypes=1,4,2");
    Form("domaintypes=0");  // one item: greater unchanged, top back to 0
    EXPECT_EQ(0, req.domainTypes.enabled);
    EXPECT_EQ(0, req.domainTypes.top);
    EXPECT_EQ(2, req.domainTypes.greater);

    Ini("search=1,10");
    EXPECT_EQ(1, req.search.enabled);
    EXPECT_EQ(10, req.search.top);
    Form("browsers=1,99999999999");  // saturates instead of overflowing
    EXPECT_EQ(INT32_MAX, req.browsers.top);
}

// The source decides whether a word is taken at all and which field it lands in. A refused word
// leaves the old value standing and raises no error.
TEST_F(ParamTest, SourcesDecideWhatMaySet) {
    Ini("username=joe");
    EXPECT_STREQ("", req.username);
    Form("username=joe");
    EXPECT_STREQ("joe", req.username);

    // The typed and the stored password go to separate fields, so neither can overwrite the other
    // before they are compared.
    Form("password=typed");
    Ini("PASSWORD=stored");
    EXPECT_STREQ("typed", req.password);
    EXPECT_STREQ("stored", req.accountPassword);

    // Log paths are taken from configuration lines only. If a typed word could set them, whoever
    // asks for a report could choose which file of the server is read.
    Form("logs=/etc/*");
    Form("accesslog=/etc/passwd");
    EXPECT_STREQ("", req.logs);
    EXPECT_STREQ("", req.accessLog);
    Ini("logs=/var/log/web/access*");
    Ini("AccessLog=/var/log/web/current");
    EXPECT_STREQ("/var/log/web/access*", req.logs);
    EXPECT_STREQ("/var/log/web/current", req.accessLog);

    // An account line is itself part of the configuration file and cannot redirect to another one.
    Ini("config=other.conf");
    EXPECT_STREQ("tallywhirl.conf", req.configFile);
    Form("config=other.conf");
    EXPECT_STREQ("other.conf", req.configFile);

    // Among typed words the first realm stays, but the account's realm replaces it.
    Form("authrealm=first");
    Form("authrealm=second");
    EXPECT_STREQ("first", req.authRealm);
    Ini("authrealm=account");
    EXPECT_STREQ("account", req.authRealm);

    Form("find=/pics/");
    Ini("find=/~joe/");
    EXPECT_STREQ("/pics/", req.formFind);
    EXPECT_STREQ("/~joe/", req.accountFind);

    // An account line cannot switch smart memory off by this word; the shell can, and then both
    // fields change.
    Ini("smartmemorydisabled=1");
    EXPECT_EQ(1, req.smartMemoryEnabled);
    Form("smartmemorydisabled=1");
    EXPECT_EQ(0, req.smartMemoryEnabled);
    EXPECT_EQ(1, req.smartMemoryDisabled);
}

// A CGI form may name only a plain file of the working directory; a shell
// user may name any path (and then gets that file or error 9, never the
// default instead).
// An account line's host is the account's site, whichever source comes
// first; a form or shell word may only choose while no account has.
TEST_F(ParamTest, AccountVhostIsNotChangedByTheForm) {
    struct Step {
        ParamSource source;
        const char* text;
        const char* vhost;  // after the step
    };
    const Step steps[] = {
        {kShell, "vhost=a.example", "a.example"},
        {kCgiForm, "vhost=b.example", "b.example"},
        {kAccountLine, "vhost=", "b.example"},  // an empty item fixes nothing
        {kShell, "vhost=", ""},
        {kAccountLine, "vhost=own.example", "own.example"},
        {kShell, "vhost=other.example", "own.example"},
        {kCgiForm, "vhost=", "own.example"},
        {kConfigFile, "vhost=global.example", "own.example"},
    };
    // The steps share one request, so each row depends on those before it. Up to the account's
    // own.example a typed word may change or clear the host; from then on no other source does,
    // not even a global line.
    for (const Step& step : steps) {
        CompareParam(step.text, &req, &env, step.source);
        EXPECT_STREQ(step.vhost, req.vhost) << step.text;
    }
    // The name vhosts begins with vhost but is a switch of its own and must still work once the
    // host is fixed.
    Form("vhosts=1,5");
    EXPECT_EQ(1, req.vhosts.enabled);
    EXPECT_EQ(5, req.vhosts.top);
}

// Names with a slash, names that begin with a dot and the empty name are refused, and the default
// name stays.
TEST_F(ParamTest, ConfigFromTheFormMustBePlainFileName) {
    for (const char* bad : {"config=/etc/passwd", "config=../x.conf", "config=.", "config=..",
                            "config=.hidden", "config=a/b.conf", "config="}) {
        CompareParam(bad, &req, &env, kCgiForm);
        EXPECT_STREQ("tallywhirl.conf", req.configFile) << bad;
        EXPECT_EQ(0, req.configNamed) << bad;
    }
    CompareParam("config=site-2.conf", &req, &env, kCgiForm);
    EXPECT_STREQ("site-2.conf", req.configFile);
    // A name accepted from the form does not set configNamed; only the shell's choice does, and
    // that mark is what rules out the fallback to the default file.
    EXPECT_EQ(0, req.configNamed);

    Form("config=/etc/tallywhirl/tallywhirl.conf");
    EXPECT_STREQ("/etc/tallywhirl/tallywhirl.conf", req.configFile);
    EXPECT_EQ(1, req.configNamed);
}

TEST_F(ParamTest, ValuesAndNumbers) {
    // One trailing slash is removed, so "/" alone becomes an empty address.
    Form("url=http://www.example.com/");
    EXPECT_STREQ("http://www.example.com", req.homeUrl);
    Form("url=/");
    EXPECT_STREQ("", req.homeUrl);
    Form("find=a=b");  // every "=" after the first is dropped
    EXPECT_STREQ("ab", req.formFind);
    // A single date sets the start only; the end needs a second item after the comma.
    Form("date=01011999");
    EXPECT_STREQ("01011999", req.dateStart);
    EXPECT_STREQ("", req.dateEnd);
    Form("date=01011999,01311999");
    EXPECT_STREQ("01311999", req.dateEnd);
    Form("find_casesensitive=257");
    EXPECT_EQ(1, req.findCaseSensitive);
    // The leading number is read and the rest ignored, so "-3x" gives -3, and a text without a
    // number gives 0.
    Form("priority=-3x");
    EXPECT_EQ(-3, req.priority);
    Form("subdirs=abc");
    EXPECT_EQ(0, req.subdirs);
    Form("about");  // a word without "=" matches nothing
    Form(("Title=" + std::string(300, 't')).c_str());
    // Here the limit applies to the value alone, so it may fill kFieldSize - 1 characters. In an
    // account line the key takes its share of that length.
    EXPECT_EQ(std::string(kFieldSize - 1, 't'), req.title);
    Form("debug=1");
    EXPECT_EQ(1, req.debug);
    EXPECT_EQ(4, req.debugSources);
    Ini("debug=2");
    // Each source adds its bit to those already set: 4 from the shell and 16 from the account
    // line.
    EXPECT_EQ(4 | 16, req.debugSources);
}

// Numbers from 0 to 38 fall in 2000 to 2038 and 39 to 99 in 1939 to 1999. Numbers from 100 to 138
// count from 1900, as years in struct tm do, so 138 is 2038. Full years from 1900 to 2038 stand.
// Others, such as 139 or 2039, give the fallback, and so do an empty text and null, while "x" is
// read as 0 and gives 2000.
TEST_F(ParamTest, YearsThroughStrToYear4) {
    struct Case {
        const char* text;
        int out;
    } cases[] = {
        {"99", 1999},   {"100", 2000},  {"138", 2038},         {"39", 1939},   {"5", 2005},
        {"0", 2000},    {"38", 2038},   {"2001", 2001},        {"1900", 1900}, {"2038", 2038},
        {"2039", 1234}, {"2500", 1234}, {"139", 1234},         {"1899", 1234}, {"-1", 1234},
        {"", 1234},     {"x", 2000},    {"99999999999", 1234},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, StrToYear4(c.text, 1234)) << c.text;
    EXPECT_EQ(1234, StrToYear4(nullptr, 1234));
    Form("sy=99");
    EXPECT_EQ(1999, req.startYear);
    // For a year out of range the fallback is the value already held, so 1999 stays.
    Form("sy=2500");
    EXPECT_EQ(1999, req.startYear);
}

// Items are counted from 1. Empty items between commas count too, so the second of "a,,c" is
// empty, and a number that is 0 or beyond the last item gives an empty text.
TEST(ReturnValueTest, Table) {
    struct Case {
        const char* value;
        int n;
        const char* out;
    } cases[] = {
        {"a,b,c", 1, "a"}, {"a,b,c", 2, "b"}, {"a,b,c", 3, "c"}, {"a,b,c", 4, ""},
        {"a,b,c", 0, ""},  {"abc", 1, "abc"}, {"", 1, ""},       {"a,,c", 2, ""},
        {"a,", 2, ""},     {",x", 1, ""},     {",x", 2, "x"},
    };
    for (const Case& c : cases) {
        // The buffer starts with other text, so a case that expects "" also proves that the output
        // is cleared.
        char out[8] = "junk";
        ReturnValue(out, c.value, c.n);
        EXPECT_STREQ(c.out, out) << c.value << " #" << c.n;
    }
    // The room comes from the array itself: four bytes take three characters and the terminator.
    char small[4];
    ReturnValue(small, "abcdefg,h", 1);
    EXPECT_STREQ("abc", small);
}

// A value replaces the held one when its level is at least as high, and the levels rise from form
// to configuration file to account. That makes the outcome independent of the order in which the
// sources are read, except between equal levels, where the later one wins.
TEST_F(ParamTest, LevelledSettings) {
    Form("dateformat=YMD");
    EXPECT_EQ(DateOrder::kYmd, DateOrderOf(&req.logSource));
    SetDateOrder(&req.logSource, "DMY", kLevelConfig);
    Form("dateformat=YMD");  // the configuration file beats the form
    EXPECT_EQ(DateOrder::kDmy, DateOrderOf(&req.logSource));
    Ini("dateformat=MDY");
    EXPECT_EQ(DateOrder::kMdy, DateOrderOf(&req.logSource));

    Ini("extraheader=<b>account</b>");
    SetExtraHeader("<i>global</i>", kLevelConfig, &req);
    EXPECT_STREQ("<b>account</b>", req.extraHeader);
    Form("extrafooter=one");
    Form("extrafooter=two");  // equal levels: the later wins
    EXPECT_STREQ("two", req.extraFooter);
    SetExtraFooter("three", kLevelConfig, &req);
    EXPECT_STREQ("three", req.extraFooter);
    // The text now comes from the configuration level, so a typed word no longer gets through.
    Form("extrafooter=four");
    EXPECT_STREQ("three", req.extraFooter);
}

// A visitor's form must not put markup into the page or name another
// account's summary file; every other source still sets the three, and the
// ignored text leaves the held level where it was.
TEST_F(ParamTest, CgiFormIgnoresMarkupAndSummary) {
    struct Case {
        const char* text;
        const char* value;
        const char* (*field)(const ReportRequest&);
    } cases[] = {
        {"extraheader=<script>h</script>", "<script>h</script>",
         [](const ReportRequest& r) -> const char* { return r.extraHeader; }},
        {"extrafooter=<script>f</script>", "<script>f</script>",
         [](const ReportRequest& r) -> const char* { return r.extraFooter; }},
        {"summary=other", "other", [](const ReportRequest& r) -> const char* { return r.summary; }},
    };
    const ParamSource admitting[] = {kShell, kConfigFile, kAccountLine};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // This request never sees the word. Comparing all its bytes with those of the request that
        // did shows a change in any field, not just in the one the word names.
        ReportRequest fresh;
        CgiEnvironment freshEnv;
        initialize(&fresh, &freshEnv);
        ReportRequest r;
        CgiEnvironment e;
        initialize(&r, &e);
        // Levels held from an earlier run would decide what this one may set, so they are reset
        // together with the request.
        ParamReset();
        CompareParam(c.text, &r, &e, kCgiForm);
        EXPECT_EQ(0, memcmp(&fresh, &r, sizeof r));
        // Held levels still at the default: a built-in value is taken.
        SetExtraHeader("built-in", kLevelDefaultLow, &r);
        SetExtraFooter("built-in", kLevelDefaultLow, &r);
        EXPECT_STREQ("built-in", r.extraHeader);
        EXPECT_STREQ("built-in", r.extraFooter);
        FreeExtraTexts(&r);

        for (ParamSource source : admitting) {
            initialize(&r, &e);
            ParamReset();
            CompareParam(c.text, &r, &e, source);
            ASSERT_NE(nullptr, c.field(r)) << source;
            EXPECT_STREQ(c.value, c.field(r)) << source;
            // The texts are owned by the request and must be released before the next initialize
            // sets it up afresh, or they would leak.
            FreeExtraTexts(&r);
        }
    }
    ParamReset();
}

// The switches that cost the server memory, time or outside requests are
// refused from a CGI form and kept from the shell.
TEST_F(ParamTest, CgiFormSetsNoResourceSwitch) {
    struct Case {
        const char* text;
        int (*field)(const ReportRequest&);
        int fromShell;
        int fromAccount;
    } cases[] = {
        {"dnslookupenabled=1", [](const ReportRequest& r) { return r.dnsLookupEnabled; }, 1, 1},
        {"smartmemorydisabled=1", [](const ReportRequest& r) { return r.smartMemoryDisabled; }, 1,
         0},
        {"threads=4", [](const ReportRequest& r) { return r.threads == 4 ? 1 : 0; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The form is expected to leave 0 in every row; the other two sources differ by row. The
        // account may turn on name look-ups but may neither disable smart memory nor set the
        // threads.
        const std::pair<ParamSource, int> sources[] = {
            {kCgiForm, 0}, {kShell, c.fromShell}, {kAccountLine, c.fromAccount}};
        for (const auto& source : sources) {
            // A new request for each source, so a refused word reads as the untouched default and
            // not as what the previous source left.
            ReportRequest r;
            CgiEnvironment e;
            initialize(&r, &e);
            ParamReset();
            CompareParam(c.text, &r, &e, source.first);
            EXPECT_EQ(source.second, c.field(r)) << source.first;
        }
    }
    ParamReset();
}

// Apart from the rows above, the shell and the CGI form admit the same
// rows, and so do the two kinds of configuration line; each source sets at
// its own level.
TEST_F(ParamTest, SourcePairsAdmitTheSameRows) {
    const char* const texts[] = {
        "config=other.conf",    "password=pw",   "AccessLog=/a.log", "logs=/l/*.log",
        "username=joe",         "summary=s.tws", "find=/docs",       "smartmemorydisabled=1",
        "extraheader=<b>h</b>", "requests=1,5",  "debug=1"};
    const std::pair<ParamSource, ParamSource> pairs[] = {{kShell, kCgiForm},
                                                         {kConfigFile, kAccountLine}};
    for (const auto& pair : pairs) {
        for (const char* text : texts) {
            // These four are the known differences between shell and form. The form is refused
            // summary, extraheader and smartmemorydisabled, and a config name counts as explicitly
            // named only from the shell.
            if (pair.first == kShell &&
                (strncmp(text, "summary", 7) == 0 || strncmp(text, "extraheader", 11) == 0 ||
                 strncmp(text, "config", 6) == 0 ||
                 strncmp(text, "smartmemorydisabled", 19) == 0)) {
                continue;
            }
            ReportRequest a;
            ReportRequest b;
            CgiEnvironment envA;
            CgiEnvironment envB;
            initialize(&a, &envA);
            initialize(&b, &envB);
            ParamReset();
            CompareParam(text, &a, &envA, pair.first);
            ParamReset();
            CompareParam(text, &b, &envB, pair.second);
            // The owned texts are compared by content, the rest byte for byte.
            char* ha = a.extraHeader;
            char* hb = b.extraHeader;
            // Both requests own separate copies of the text, so their pointers differ even when
            // the contents agree and would fail the byte comparison. Once the fields are cleared,
            // ha and hb are the only hold on the copies, which is why they are freed here.
            a.extraHeader = b.extraHeader = nullptr;
            EXPECT_EQ(ha == nullptr, hb == nullptr) << text;
            if (ha != nullptr && hb != nullptr) {
                EXPECT_STREQ(ha, hb) << text;
            }
            free(ha);
            free(hb);
            // debug records its level, which differs between the kinds of
            // configuration line.
            if (pair.first == kConfigFile) a.debugSources = b.debugSources = 0;
            EXPECT_EQ(0, memcmp(&a, &b, sizeof a)) << text;
        }
    }
    // Shell and form share one level, so between them the order of arrival decides. The two kinds
    // of configuration line admit the same words but rank differently, which lets an account
    // override the global lines.
    EXPECT_EQ(kLevelForm, SourceLevelOf(kShell));
    EXPECT_EQ(kLevelForm, SourceLevelOf(kCgiForm));
    EXPECT_EQ(kLevelConfig, SourceLevelOf(kConfigFile));
    EXPECT_EQ(kLevelAccount, SourceLevelOf(kAccountLine));
    ParamReset();
}

}  // namespace
}  // namespace tw
