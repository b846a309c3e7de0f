// The escaping of outside text for the JSON and CSV reports: what a strict
// reader needs, and nothing of the text lost.
#include "report/export_text.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/capture.h"

namespace tw {
namespace {

// Runs a text through one of the two escaping functions and returns what it wrote to the output
// stream. Json and Csv each capture a single call, and the tables compare the result byte for
// byte. Both formats replace invalid UTF-8 with the character held in kFffd, but they differ in
// quoting and in how they write null.
std::string Json(const char* text) {
    Capture out;
    OutJsonString(text);
    return out.Text();
}

std::string Csv(const char* text) {
    Capture out;
    OutCsvField(text);
    return out.Text();
}

// The UTF-8 form of U+FFFD, the replacement character.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(ExportTextTest, JsonStrings) {
    // A sequence that starts correctly but is cut short gives one replacement, as E2 82 does.
    // Where the second byte already rules the sequence out, each byte is replaced alone: E0 80 AF
    // gives three. A null pointer becomes the bare word null, unlike the empty string.
    struct Case {
        const char* label;
        const char* text;
        std::string want;
    } cases[] = {
        {"plain", "/index.html", "\"/index.html\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"markup stays as it is", "<b>&amp;</b>", "\"<b>&amp;</b>\""},
        {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"other control bytes", "\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"text that looks like an escape", "a\\nb", "\"a\\\\nb\""},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"lone continuation byte", "a\x80z", "\"a" + kFffd + "z\""},
        {"Latin-1 byte", "caf\xE9!", "\"caf" + kFffd + "!\""},
        {"cut sequence at the end", "a\xE2\x82", "\"a" + kFffd + "\""},
        {"cut sequence before ASCII", "\xF0\x9F\x98z", "\"" + kFffd + "z\""},
        {"overlong two bytes", "\xC0\xAF", "\"" + kFffd + kFffd + "\""},
        {"overlong three bytes", "\xE0\x80\xAF", "\"" + kFffd + kFffd + kFffd + "\""},
        {"surrogate", "\xED\xA0\x80", "\"" + kFffd + kFffd + kFffd + "\""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + kFffd + kFffd + kFffd + kFffd + "\""},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        {"empty", "", "\"\""},
        {"null", nullptr, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, Json(c.text)) << c.label;
}

TEST(ExportTextTest, LongTextCrossesChunks) {
    std::string text(1000, 'a');
    // The quote and the bad byte lie far apart in the text. The 299 characters from 301 to 599
    // between them must come through complete.
    text[300] = '"';
    text[600] = '\xFF';
    std::string want = "\"" + text.substr(0, 300) + "\\\"" + text.substr(301, 299) + kFffd +
                       text.substr(601) + "\"";
    EXPECT_EQ(want, Json(text.c_str()));
}

TEST(ExportTextTest, CsvFields) {
    // Quotes are added for a comma, a quote or a line break. A text that begins with =, +, -, @ or
    // a tab gets an apostrophe in front, so that a spreadsheet does not take it as a formula;
    // further inside, the same sign is left alone. The formula case needs both, and the apostrophe
    // goes inside the quotes.
    struct Case {
        const char* label;
        const char* text;
        std::string want;
    } cases[] = {
        {"plain", "/index.html", "/index.html"},
        {"comma", "a,b", "\"a,b\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line breaks", "a\r\nb", "\"a\r\nb\""},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1", "'+1"},
        {"minus", "-", "'-"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"tab", "\tx", "'\tx"},
        {"formula sign inside", "a=b+c", "a=b+c"},
        {"invalid UTF-8", "\xFF\xC3\xA9", kFffd + "\xC3\xA9"},
        {"empty", "", ""},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, Csv(c.text)) << c.label;
}

}  // namespace
}  // namespace tw
