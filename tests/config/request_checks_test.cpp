// Validation of a request: completed fields, the error order and the date
// range.
#include "config/request_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "config/param.h"
#include "config_fixture.h"

namespace tw {
namespace {

class CheckParamsTest : public ConfigFixture {
   protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        Apply({"url=http://x.example", "find=", "title="});
        CopyText(req.logs, "/var/log/web/*");
    }
    void Apply(std::initializer_list<const char*> words) {
        for (const char* w : words) CompareParam(w, &req, &env, kShell);
    }
    // Runs CheckParams in a child; the error page goes to stderr.
    void ExpectError(int number) {
        std::string pattern = "Error #" + std::to_string(number) + ":";
        TW_EXPECT_EXIT(
            {
                SetOutStream(stderr);
                CheckParams(&env, &req);
                exit(5);
            },
            0, pattern);
    }
};

TEST_F(CheckParamsTest, DateRanges) {
    Apply({"date=01151999,01311999"});
    CheckParams(&env, &req);
    EXPECT_STREQ("01151999", req.dateStart);
    EXPECT_STREQ("Web Site Analysis", req.title);
    EXPECT_STREQ("/", req.findPath);

    Apply({"date=02011999,01311999"});
    ExpectError(7);
    Apply({"date=01311999,01311999"});  // one day is a valid range
    CheckParams(&env, &req);
    Apply({"date=12312000,01012001"});  // the year orders first
    CheckParams(&env, &req);
}

TEST_F(CheckParamsTest, DatesFromFields) {
    Apply({"sm=01", "sd=15", "sy=1999"});
    CheckParams(&env, &req);
    EXPECT_STREQ("01151999", req.dateStart);
    EXPECT_STREQ("01151999", req.dateEnd);

    initialize(&req, &env);
    Apply({"url=u", "sm=01", "sd=15", "sy=1999", "em=02", "ed=28", "ey=99"});
    CopyText(req.logs, "/l");
    CheckParams(&env, &req);
    EXPECT_STREQ("02281999", req.dateEnd);
}

TEST_F(CheckParamsTest, MissingDates) {
    ExpectError(6);
    Apply({"sm=01", "sd=15"});  // year still 1900: not complete
    ExpectError(6);
    Apply({"date=01011999"});
    ExpectError(8);
}

// A date item is MMDDYYYY, eight digits and nothing else; any other item
// counts as missing, so a report never covers a day nobody asked for.
TEST_F(CheckParamsTest, MalformedDateItemsCountAsMissing) {
    struct Case {
        const char* word;
        int error;  // 0: accepted
    } cases[] = {
        {"date=03012025,03312025", 0},  {"date=2025-03-01,2025-03-31", 6},
        {"date=3/1/2025,3/31/2025", 6}, {"date=3012025,03312025", 6},  // seven digits
        {"date=030120250,03312025", 6},                                // nine digits
        {"date=0301202x,03312025", 6},  {"date= 03012025,03312025", 6},
        {"date=03012025,3/31/2025", 8}, {"date=03012025,03312025 ", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Apply({c.word});
        if (c.error == 0)
            CheckParams(&env, &req);
        else
            ExpectError(c.error);
    }
    // Complete start fields still stand in for a refused item.
    Apply({"date=3/1/2025", "sm=03", "sd=01", "sy=2025"});
    CheckParams(&env, &req);
    EXPECT_STREQ("03012025", req.dateStart);
    EXPECT_STREQ("03012025", req.dateEnd);
}

// The month and day fields are joined into the date item, so each is one
// or two digits; anything else (markup among them) counts as missing.
TEST_F(CheckParamsTest, DateFieldsAreDigitsOnly) {
    struct Case {
        const char* month;
        const char* day;
        const char* start;  // nullptr: error 6
    } cases[] = {
        {"sm=03", "sd=01", "03012025"}, {"sm=3", "sd=1", "03012025"}, {"sm=12", "sd=9", "12092025"},
        {"sm=<b", "sd=01", nullptr},    {"sm=03", "sd=>X", nullptr},  {"sm=<a", "sd=01", nullptr},
        {"sm=1x", "sd=01", nullptr},    {"sm=03", "sd= 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.day);
        SetUp();
        Apply({c.month, c.day, "sy=2025"});
        if (c.start == nullptr) {
            ExpectError(6);
            continue;
        }
        CheckParams(&env, &req);
        EXPECT_STREQ(c.start, req.dateStart);
        EXPECT_STREQ(c.start, req.dateEnd);
    }
    SetUp();
    Apply({"date=03012025", "em=<b", "ed=31", "ey=2025"});
    ExpectError(8);
}

TEST_F(CheckParamsTest, ErrorOrder) {
    // url and logs missing together: 4 first.
    req.homeUrl[0] = '\0';
    req.logs[0] = '\0';
    ExpectError(4);
    CopyText(req.homeUrl, "http://x");
    ExpectError(5);
    CopyText(req.logs, "/l");
    Apply({"date=,01011999"});
    ExpectError(6);
    Apply({"date=02011999,"});
    ExpectError(8);
    Apply({"date=02011999,01011999"});
    ExpectError(7);
}

TEST_F(CheckParamsTest, FindPathJoinsAccountAndForm) {
    struct Case {
        const char* account;
        const char* form;
        const char* out;
    } cases[] = {
        {"/~joe/", "/pics/", "/~joe/pics/"},
        {"/~joe", "/pics/", "/~joe/pics/"},
        {"/~joe/", "pics", "/~joe/pics"},
        {"", "/pics/", "/pics/"},
        {"/~joe/", "", "/~joe/"},
        {"", "", "/"},
    };
    Apply({"date=01011999,01021999"});
    for (const Case& c : cases) {
        CopyText(req.accountFind, c.account);
        CopyText(req.formFind, c.form);
        req.findPath[0] = '\0';
        CheckParams(&env, &req);
        EXPECT_STREQ(c.out, req.findPath) << c.account << " + " << c.form;
    }
    CopyText(req.accountFind, std::string(200, 'a').c_str());
    CopyText(req.formFind, std::string(200, 'f').c_str());
    CheckParams(&env, &req);
    EXPECT_EQ(std::string(200, 'a') + std::string(43, 'f'), req.findPath);
}

TEST_F(CheckParamsTest, WildcardsAndDebug) {
    Apply({"date=01011999,01021999", "authuser=*", "authrealm=*", "debug=1"});
    CheckParams(&env, &req);
    EXPECT_STREQ("", req.authUser);
    EXPECT_STREQ("", req.authRealm);
    EXPECT_EQ(0, req.debug);  // the form alone may not turn debugging on

    Apply({"debug=1"});
    req.remoteDebugEnabled = 1;
    CheckParams(&env, &req);
    EXPECT_EQ(1, req.debug);

    req.remoteDebugEnabled = 0;
    req.debugSources |= 8;  // the configuration file set it too
    CheckParams(&env, &req);
    EXPECT_EQ(1, req.debug);
}

TEST(ParseDateTest, Parts) {
    ReportRequest req;
    CgiEnvironment env;
    initialize(&req, &env);
    CopyText(req.dateStart, "01151999");
    CopyText(req.dateEnd, "1x");
    int sm, sd, sy, em, ed, ey;
    ParseDate(&sm, &sd, &sy, &em, &ed, &ey, &req);
    EXPECT_EQ(1, sm);
    EXPECT_EQ(15, sd);
    EXPECT_EQ(1999, sy);
    EXPECT_EQ(1, em);
    EXPECT_EQ(0, ed);
    EXPECT_EQ(0, ey);
    char name[kMaxNameSize];
    MakeMaxName(name, sizeof name, 1, 5, 1999);
    EXPECT_STREQ("19990105", name);
    MakeMaxName(name, sizeof name, 12, 31, 2147483647);
    EXPECT_STREQ("21474836471231", name);
}

}  // namespace
}  // namespace tw
