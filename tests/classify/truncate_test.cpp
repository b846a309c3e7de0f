/*
 * Checks the string helpers that turn a requested path or a client host into the shorter items a
 * report counts. Most of them edit the text in place, so the tables run them through Apply, which
 * works on a copy and returns the outcome. TruncateLSD differs in that it leaves the host alone
 * and returns a pointer into it. The last test chains the helpers: IPaddress picks the branch,
 * TruncateIP or TruncateLSD makes the domain, and TruncateDomain followed by CheckNumericHost
 * makes the domain type from it.
 */
#include "classify/truncate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text.h"

namespace tw {
namespace {

// Leading blanks and anything after a blank following the address are accepted, but a letter stuck
// to the last number is not. There must be four parts, each at most 255, though an empty part
// passes, as in "1..2.3". The twenty-digit part guards against a number that overflows and wraps
// into the valid range. Colon addresses are refused here, while IPaddress accepts them.
TEST(IsIpAddr, TableOfCases) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"10.0.0.1", 1},   {" 10.0.0.1", 1},   {"10.0.0.1 extra", 1},
        {"10.0.0", 0},     {"10.0.0.1.5", 0},  {"256.0.0.1", 0},
        {"10.0.0.256", 0}, {"10.0.0.1x", 0},   {"a.b.c.d", 0},
        {"1..2.3", 1},     {".1.2.3", 1},      {"", 0},
        {"   ", 0},        {"2001:db8::1", 0}, {"1.2.3.99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIpAddr(c.text), c.want) << "'" << c.text << "'";
    EXPECT_EQ(IsIpAddr(nullptr), 0);
}

// Runs an in-place operation on a copy in a field-sized buffer.
template <typename Op>
std::string Apply(const char* text, Op op) {
    char buf[kFieldSize];
    CopyText(buf, text);
    op(buf);
    // The return type makes a string of the buffer before the buffer goes out of scope.
    return buf;
}

// This test is looser than IsIpAddr: "dial.3", "example.com." and "(null)" count as addresses
// although they are not four numbers. With colons it is stricter than a look at the characters:
// "cafe:beef" is all hex digits yet is refused, as are an address with a zone suffix and a name
// holding a colon.
TEST(IPaddress, TableOfCases) {
    struct Case {
        const char* host;
        int want;
    } cases[] = {
        {"example.com", 0},      {"10.0.0.1", 1},
        {"example.com.", 1},     {"localhost", 0},
        {"host-12", 0},          {"dial.3", 1},
        {"(null)", 1},           {"", 0},
        {"2001:db8:85a3::7", 1}, {"::1", 1},
        {"2001:DB8::A", 1},      {"::ffff:10.1.2.3", 1},
        {"cafe:beef", 0},        {"fe80::1%eth0", 0},
        {"a:b.example.com", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IPaddress(c.host), c.want) << "'" << c.host << "'";
    EXPECT_EQ(IPaddress(nullptr), 0);
}

// The text ends at the first question mark or double quote, whichever comes first, so "/a\"b?c"
// keeps only "/a".
TEST(TruncateCGI, TableOfCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/cgi/run?x=1", "/cgi/run"}, {"/a\"b?c", "/a"}, {"/plain", "/plain"}, {"?", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, [](char* t) { TruncateCGI(t); }), c.out) << c.in;
    }
}

// Only a dot in the last path segment counts, and the query is left out before that segment is
// chosen. In "/q?a.b/c.d" the dots and the slash all belong to the query, so the result is empty.
// With several dots the last one wins, the dot itself is kept, and so is the letter case.
TEST(TruncateFileType, TableOfCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/img/logo.GIF?x=1", ".GIF"},
        {"/a.b/c", ""},
        {"index.html", ".html"},
        {"/dir/", ""},
        {"/archive.tar.gz", ".gz"},
        {"?only", ""},
        {".htaccess", ".htaccess"},
        {"", ""},
        {"/x.", "."},
        {"/q?a.b/c.d", ""},
        {"noext", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, [](char* t) { TruncateFileType(t); }), c.out) << c.in;
    }
}

// Three leading parts are kept. For colon addresses the groups are normalised:
// "2001:0DB8:0000:0000::7" loses its leading zeros and capitals, and in "2001:db8::7" the gap
// supplies the third group as 0. An address with a dotted tail loses only its last number.
TEST(TruncateIP, TableOfCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"10.1.2.3", "10.1.2"},
        {"10.1", "10.1"},
        {"a.b.c.d.e", "a.b.c"},
        {"", ""},
        {"2001:db8:85a3::7", "2001:db8:85a3"},
        {"2001:0DB8:0000:0000::7", "2001:db8:0"},
        {"2001:db8::7", "2001:db8:0"},
        {"::1", "::1"},  // "0:0:0" would not fit where the text stands
        {"::ffff:10.1.2.3", "::ffff:10.1.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, [](char* t) { TruncateIP(t); }), c.out) << c.in;
    }
    // The text is never lengthened, even in a buffer of its own size.
    char tight[] = "1::";
    // Three groups would read "1:0:0", five characters where the array holds three and a
    // terminator, so the text has to stay as it is.
    TruncateIP(tight);
    EXPECT_STREQ(tight, "1::");
}

// The first label is dropped only if another dot remains after it. "host.example.com" becomes
// "example.com", which is then left whole, and ".." becomes "." by the same rule.
TEST(TruncateLSD, TableOfCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"host.example.com", "example.com"},
        {"a.b.example.co.uk", "b.example.co.uk"},
        {"example.com", "example.com"},
        {"dial-1.pop.example.de", "pop.example.de"},
        {"localhost", "localhost"},
        {"..", "."},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buf[kFieldSize];
        CopyText(buf, c.in);
        char* result = TruncateLSD(buf);
        EXPECT_STREQ(result, c.out) << c.in;
        EXPECT_STREQ(buf, c.in) << "host must not change";
        // The result must lie inside the caller's buffer, its terminator included, so it is valid
        // only as long as that buffer and is not to be freed.
        EXPECT_TRUE(result >= buf && result <= buf + strlen(buf));
    }
    EXPECT_EQ(TruncateLSD(nullptr), nullptr);
}

TEST(TruncateDomain, TableOfCases) {
    struct Case {
        const char* in;
        // Number of labels to keep, counted from the right. Zero or less keeps the whole name, but
        // "(null)" is emptied even then. A trailing dot makes the last label empty, so keeping one
        // label of "example.com." leaves nothing.
        int keep;
        const char* out;
    } cases[] = {
        {"host.example.com", 1, "com"},
        {"host.example.co.uk", 1, "uk"},
        {"10.1.2.3", 1, "3"},
        {".com", 1, "com"},
        {"localhost", 1, "localhost"},
        {"example.com.", 1, ""},
        {"host.example.com", 2, "example.com"},
        {"example.com", 2, "example.com"},
        {"host.example.com", 0, "host.example.com"},
        {"host.example.com", -1, "host.example.com"},
        {"(null)", 1, ""},
        {"(null)", 0, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        int keep = c.keep;
        EXPECT_EQ(Apply(c.in, [keep](char* t) { TruncateDomain(t, keep); }), c.out)
            << c.in << " keep " << c.keep;
    }
}

// Text that is a number, a number range or a colon address, even one already cut to three groups,
// is replaced by "UNKNOWN". A digit later in a name, as in "x1", or a colon between words does not
// trigger it.
TEST(CheckNumericHost, TableOfCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"3", "UNKNOWN"},
        {"10-20", "UNKNOWN"},
        {"com", "com"},
        {"", ""},
        {"2001:db8::7", "UNKNOWN"},
        {"x1", "x1"},
        {"2001:db8:85a3", "UNKNOWN"},
        {"host:www", "host:www"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, [](char* t) { CheckNumericHost(t, kFieldSize); }), c.out) << c.in;
    }
    // The replacement is longer than the text it replaces, so the size argument has to bound it:
    // four bytes leave room for "UNK" and the terminator.
    char small[4] = "3";
    CheckNumericHost(small, sizeof small);
    EXPECT_STREQ(small, "UNK");
}

// The report items of the domain and domain-type lists, made the way the
// analysis makes them.
TEST(ReportItems, DomainsAndDomainTypes) {
    struct Case {
        const char* host;
        const char* domain;
        const char* type;
    } cases[] = {
        {"192.168.1.20", "192.168.1", "UNKNOWN"},
        {"host.example.com", "example.com", "com"},
        {"dial-1.pop.example.de", "pop.example.de", "de"},
        {"localhost", "localhost", "localhost"},
        {"2001:db8:85a3::7", "2001:db8:85a3", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        char host[kFieldSize];
        CopyText(host, c.host);
        char domain[kFieldSize];
        // The host's kind has to be settled before anything is cut, since both helpers depend on
        // it. TruncateIP shortens host itself, so the copy comes after it; TruncateLSD returns a
        // pointer into host, which is copied at once.
        if (IPaddress(host)) {
            TruncateIP(host);
            CopyText(domain, host);
        } else {
            CopyText(domain, TruncateLSD(host));
        }
        EXPECT_STREQ(domain, c.domain) << c.host;
        char type[kFieldSize];
        CopyText(type, domain);
        TruncateDomain(type, 1);
        CheckNumericHost(type, sizeof type);
        EXPECT_STREQ(type, c.type) << c.host;
    }
}

}  // namespace
}  // namespace tw
