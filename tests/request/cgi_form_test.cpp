// The CGI input: variables, the body read and field splitting.
#include "request/cgi_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tw {
namespace {

// Feeds the CGI input functions with texts, streams and environment variables at and past their
// limits. They follow the path of a posted form: GetEnv copies the variables, ContentLength turns
// the declared length into a bounded byte count, ReadFormBody reads up to that many bytes into a
// heap buffer the caller frees, and ParseFormEntries splits the body into names and values.
// Oversized input is cut or clamped at these steps, not rejected.
TEST(ParseEntriesTest, SplitsFields) {
    FormEntry entries[8];
    struct Case {
        const char* label;
        const char* body;
        int count;
        const char* names[3];
        const char* values[3];
    } cases[] = {
        {"empty body", "", 1, {""}, {""}},
        {"two fields", "x=1&y=2", 2, {"x", "y"}, {"1", "2"}},
        {"trailing ampersand", "a=1&b=2&", 3, {"a", "b", ""}, {"1", "2", ""}},
        {"name runs on", "a&b=1", 1, {"a&b"}, {"1"}},
        {"second equals in value", "a=b=c", 1, {"a"}, {"b=c"}},
        {"name never ended", "abc", 1, {"abc"}, {""}},
    };
    for (const Case& c : cases) {
        // The entries are not cleared between cases, so an empty value that was left unwritten
        // would show the text of the case before.
        int n = ParseFormEntries(entries, 8, c.body, strlen(c.body));
        ASSERT_EQ(c.count, n) << c.label;
        for (int i = 0; i < n; i++) {
            EXPECT_STREQ(c.names[i], entries[i].name) << c.label << " #" << i;
            EXPECT_STREQ(c.values[i], entries[i].value) << c.label << " #" << i;
        }
    }
}

TEST(ParseEntriesTest, CutsLongNamesAndValuesAndHonoursLength) {
    // The rest of an overlong name or value must be passed over, or z would not come out as the
    // second field.
    std::string body = std::string(300, 'n') + "=" + std::string(3000, 'v') + "&z=9";
    FormEntry entries[2];
    ASSERT_EQ(2, ParseFormEntries(entries, 2, body.data(), body.size()));
    EXPECT_EQ(std::string(kFormNameSize - 1, 'n'), entries[0].name);
    EXPECT_EQ(std::string(kFormValueSize - 1, 'v'), entries[0].value);
    EXPECT_STREQ("z", entries[1].name);
    EXPECT_STREQ("9", entries[1].value);
    // Only the first `length` bytes count.
    ASSERT_EQ(1, ParseFormEntries(entries, 2, "x=12&y=3", 3));
    EXPECT_STREQ("1", entries[0].value);
}

TEST(ContentLengthTest, Table) {
    struct Case {
        const char* in;
        size_t out;
    } cases[] = {
        {"", 0},
        {"17", 17},
        {"12abc", 12},
        {"-5", 0},
        {"abc", 0},
        {" 8", 8},
        {"+3", 3},  // a plus sign is still a decimal number
        {"+-3", 0},
        {"- 3", 0},
        {"99999999999999999999999", kMaxBodySize},
        {"1048577", kMaxBodySize},
    };
    // Digits are read up to the first other character, a minus sign gives 0, and 1048577, one
    // above a mebibyte, is clamped to kMaxBodySize.
    for (const Case& c : cases) EXPECT_EQ(c.out, ContentLength(c.in)) << "'" << c.in << "'";
}

static FILE* StreamOf(const std::string& text) {
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    // Without the rewind, reading would start at the end of the text and find nothing.
    rewind(f);
    return f;
}

TEST(GetQueryTest, ReadsUpToLengthOrEndOfInput) {
    FILE* in = StreamOf("username=joe&password=x");
    size_t got = 0;
    // 12 is the length of username=joe, so reading must stop before the ampersand.
    char* body = ReadFormBody(in, 12, &got);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(12u, got);
    EXPECT_STREQ("username=joe", body);
    free(body);
    fclose(in);

    // A body shorter than declared ends at the end of input; a declared
    // length far beyond what arrives is not allocated up front.
    in = StreamOf("a=1");
    body = ReadFormBody(in, kMaxBodySize, &got);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(3u, got);
    EXPECT_STREQ("a=1", body);
    free(body);
    fclose(in);
}

TEST(GetQueryTest, StopsAtOneMebibyte) {
    std::string big(kMaxBodySize + 5000, 'x');
    FILE* in = StreamOf(big);
    size_t got = 0;
    char* body = ReadFormBody(in, big.size(), &got);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(kMaxBodySize, got);
    // strlen shows that the terminator comes right after the last kept byte.
    EXPECT_EQ(kMaxBodySize, strlen(body));
    free(body);
    fclose(in);
}

TEST(GetEnvTest, CopiesAndCutsVariables) {
    CgiEnvironment env;
    memset(&env, 0, sizeof env);
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("QUERY_STRING", std::string(250, 'q').c_str(), 1);
    unsetenv("REMOTE_HOST");
    GetEnv(&env);
    EXPECT_STREQ("POST", env.REQUEST_METHOD);
    EXPECT_EQ(std::string(kQueryStringSize - 1, 'q'), env.QUERY_STRING);
    EXPECT_STREQ("", env.REMOTE_HOST);
    // Later tests in this process must not see these values.
    unsetenv("REQUEST_METHOD");
    unsetenv("QUERY_STRING");
}

}  // namespace
}  // namespace tw
