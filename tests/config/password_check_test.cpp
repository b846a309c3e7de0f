// Access control: internal visitors, account passwords and the passwords
// file.
#include "config/password_check.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "classify/dnslook.h"
#include "classify/internal_ip.h"
#include "classify/internal_ip_for_tests.h"
#include "common/text.h"
#include "config/param.h"
#include "config_fixture.h"

// Every hash of this test program is computed here, so that a refused
// child can tell how many it computed and of which scheme: a count, unlike
// a time, does not depend on what else the machine is doing.
static int gCrypts = 0;
static char gScheme[32];

extern "C" char* crypt(const char* phrase, const char* setting) noexcept {
    static crypt_data data;
    gCrypts++;
    // "$id$" of the modular schemes with the cost parameters that follow it
    // ("$6$rounds=10000$", "$2b$04$", "$y$j9T$"); any other setting is a DES
    // salt.
    const char* end = setting[0] == '$' ? strchr(setting + 1, '$') : nullptr;
    const bool withCost =
        end != nullptr && (strncmp(end, "$rounds=", 8) == 0 || strncmp(setting, "$2", 2) == 0 ||
                           strncmp(setting, "$y$", 3) == 0);
    if (withCost) end = strchr(end + 1, '$');
    if (end != nullptr) {
        snprintf(gScheme, sizeof gScheme, "%.*s", static_cast<int>(end - setting + 1), setting);
    } else {
        snprintf(gScheme, sizeof gScheme, "DES");
    }
    return crypt_r(phrase, setting, &data);
}

namespace tw {
namespace {

class AccessTest : public ConfigFixture {
   protected:
    void Grants() {
        // ValidateSession returns only when access is granted.
        ValidateSession(&req, &env);
        SUCCEED();
    }
    void Refuses(int number = 2) {
        std::string pattern = "Error #" + std::to_string(number) + ":";
        TW_EXPECT_EXIT(
            {
                SetOutStream(stderr);
                ValidateSession(&req, &env);
                exit(5);
            },
            0, pattern);
    }
    void Account(const char* name, const char* accountPassword, const char* typed) {
        CopyText(req.username, name);
        CopyText(req.accountPassword, accountPassword);
        CopyText(req.password, typed);
    }
};

TEST_F(AccessTest, AccountPasswords) {
    Account("joe", "*", "");
    Grants();
    Account("joe", "*", "anything");
    Grants();
    Account("joe", "Secret", "sECRET");
    Grants();
    Account("joe", "Secret", "wrong");
    Refuses();
    Account("joe", "Secret", "");
    Refuses();
}

TEST_F(AccessTest, AccountWithoutPasswordNeedsThePasswordsFile) {
    // Without a passwords file nothing can check the typed password.
    Account("joe", "", "");
    Refuses();
    Account("joe", "", "whatever");
    Refuses();
}

// A hash made by the system's crypt, or "" when it lacks the scheme.
static std::string Hash(const char* password, const char* salt) {
    const char* hash = crypt(password, salt);
    return (hash != nullptr && hash[0] != '*') ? hash : "";
}

// The hash with the case of every letter turned, a different hash.
static std::string OtherCase(std::string text) {
    for (char& c : text) {
        const int u = static_cast<unsigned char>(c);
        c = static_cast<char>(isupper(u) ? tolower(u) : toupper(u));
    }
    return text;
}

TEST_F(AccessTest, PasswordsFile) {
    const std::string hash = Hash("s3cret", "$6$saltsalt$");
    const std::string des = Hash("s3cret", "ab");
    ASSERT_FALSE(hash.empty());
    WriteFile("passwd",
              "# comment\n"
              "joe:wrong-first-line-is-not-this\n"
              "; ann:*\n"
              "ann:plain:1001:100::/home/ann:/bin/sh\n"
              "hashed:" +
                  hash +
                  ":1002:100\n"
                  "flipped:" +
                  OtherCase(hash) +
                  "\n"
                  "des:" +
                  des +
                  "\n"
                  "open:*:1003\n"
                  "empty::1004\n"
                  "dup:first\n"
                  "dup:second\n"
                  "dollar:$notahash\n"
                  "twelve:abcdefghijkl\n");
    CopyText(req.userPasswords, "passwd");
    struct Case {
        const char* user;
        std::string typed;
        int granted;
    } cases[] = {
        {"hashed", "s3cret", 1},
        {"hashed", "S3CRET", 0},
        {"hashed", "", 0},
        {"HASHED", "s3cret", 1},
        {"hashed", hash, 0},  // whoever read the file
        {"hashed", OtherCase(hash), 0},
        {"flipped", "s3cret", 0},  // hashes compare exactly
        {"des", "s3cret", des.empty() ? 0 : 1},
        {"des", des, 0},
        {"dollar", "$NOTAHASH", 1},  // not "$id$": a plain password
        {"twelve", "ABCDEFGHIJKL", 1},
        {"ann", "PLAIN", 1},
        {"ann", "plain:1001", 0},
        {"open", "", 1},
        {"open", "x", 1},
        {"empty", "", 0},
        {"dup", "first", 1},
        {"dup", "second", 0},
        {"nobody", "", 0},
        {"jo", "wrong-first-line-is-not-this", 0},
    };
    for (const Case& c : cases) {
        Account(c.user, "", c.typed.c_str());
        EXPECT_EQ(c.granted, VerifyPassword(&req, &env)) << c.user << " / " << c.typed;
    }
    Account("hashed", "", "s3cret");
    Grants();
    Account("hashed", "", "nope");
    Refuses();
}

// The exit handler of the refused child: what its refusal computed.
void ReportRefusalCost() {
    fprintf(stderr, "[crypts %d, scheme %s]", gCrypts, gCrypts > 0 ? gScheme : "none");
}

// A refusal that computes no hash returns sooner than one that does, which
// tells the visitor that no hash was looked at, and so which account names
// exist: every refusal computes one, made like the passwords file's own
// entries (scheme and cost), so that unknown and known names cost the same.
TEST_F(AccessTest, EveryRefusalCostsOneCryptOfTheFilesScheme) {
    char bcrypt[64];
    const char salt[] = "0123456789abcdef";
    ASSERT_NE(nullptr, crypt_gensalt_rn("$2b$", 4, salt, 16, bcrypt, sizeof bcrypt));
    struct Scheme {
        const char* setting;
        const char* shown;  // as the counting crypt names it, a pattern
    } schemes[] = {
        {"$6$saltsalt$", "\\$6\\$"},
        {"$6$rounds=10000$saltsalt$", "\\$6\\$rounds=10000\\$"},
        {bcrypt, "\\$2b\\$04\\$"},
        {"$y$j9T$F5Jx5fExrKuJdvC.$", "\\$y\\$j9T\\$"},
        {"ab", "DES"},
    };
    using Refuse = void (*)(ReportRequest*, CgiEnvironment*);
    struct Case {
        const char* label;
        const char* user;
        const char* accountPassword;
        const char* passwordsFile;
        Refuse refuse;
    } cases[] = {
        {"wrong password for a hash", "hashed", "", "passwd", ValidateSession},
        {"no account line", "nobody", "", "passwd", RefuseUnknownAccount},
        {"wrong account password", "joe", "Secret", "passwd", ValidateSession},
        {"no line in the passwords file", "nobody", "", "passwd", ValidateSession},
        {"wrong plain entry", "plain", "", "passwd", ValidateSession},
        {"empty entry", "empty", "", "passwd", ValidateSession},
        {"no passwords file: the usual scheme", "joe", "", "", ValidateSession},
        {"no account line, no file", "nobody", "", "", RefuseUnknownAccount},
    };
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.setting);
        const std::string hash = Hash("s3cret", scheme.setting);
        ASSERT_FALSE(hash.empty());
        // A cheaper entry beside it: the stand-in takes the costliest.
        const std::string cheap = Hash("other", "cd");
        WriteFile("passwd", "plain:pw\ncheap:" + cheap + "\nhashed:" + hash + "\nempty:\n");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            Account(c.user, c.accountPassword, "wrong");
            CopyText(req.userPasswords, c.passwordsFile);
            const std::string shown = c.passwordsFile[0] != '\0' ? scheme.shown : "\\$6\\$";
            TW_EXPECT_EXIT(
                {
                    SetOutStream(fopen("/dev/null", "wb"));
                    atexit(ReportRefusalCost);
                    gCrypts = 0;
                    c.refuse(&req, &env);
                    exit(5);
                },
                0, "\\[crypts 1, scheme " + shown + "\\]");
        }
    }
}

// Passwords keep every character up to 255, "=" among them; a longer one
// is refused rather than compared as a cut copy.
TEST_F(AccessTest, PasswordsKeepEveryCharacterUpTo255) {
    const std::string p255(255, 'x');
    struct Case {
        std::string account;
        std::string typed;
        bool granted;
    } cases[] = {
        {"ab=cd=ef", "ab=cd=ef", true},  {"ab=cd=ef", "abcdef", false},
        {"=lead", "=lead", true},        {p255, p255, true},
        {p255, p255 + "y", false},  // typed too long: no cut copy matches
        {p255 + "y", p255, false},  // stored too long: the account is shut
        {p255 + "y", p255 + "y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.substr(0, 10) + " / " + c.typed.substr(0, 10));
        initialize(&req, &env);
        CopyText(req.username, "joe");
        CompareParam(("password=" + c.account).c_str(), &req, &env, kAccountLine);
        CompareParam(("password=" + c.typed).c_str(), &req, &env, kCgiForm);
        if (c.granted)
            Grants();
        else
            Refuses();
    }
    // Through a passwords file alike.
    WriteFile("passwd", "joe:" + p255 + "\n");
    initialize(&req, &env);
    CopyText(req.username, "joe");
    CopyText(req.userPasswords, "passwd");
    CompareParam(("password=" + p255 + "y").c_str(), &req, &env, kCgiForm);
    EXPECT_EQ(0, VerifyPassword(&req, &env));
}

TEST_F(AccessTest, LongPasswordsLinesDoNotStartRecords) {
    // A line longer than one read piece continues with "joe:x"; that tail
    // must not be taken for joe's record.
    WriteFile("passwd", "pad:" + std::string(300, 'p') + "joe:x\njoe:real\n");
    CopyText(req.userPasswords, "passwd");
    Account("joe", "", "x");
    EXPECT_EQ(0, VerifyPassword(&req, &env));
    Account("joe", "", "real");
    EXPECT_EQ(1, VerifyPassword(&req, &env));
}

TEST_F(AccessTest, UnreadablePasswordsFileIsError10) {
    CopyText(req.userPasswords, "no-such-passwd");
    Account("joe", "", "x");
    Refuses(10);
}

TEST_F(AccessTest, InternalVisitorsNeedNoPassword) {
    Account("joe", "Secret", "wrong");
    CopyText(req.internalIp, "192.168.");
    CopyText(env.REMOTE_HOST, "192.168.1.5");
    CopyText(env.REMOTE_ADDR, "192.168.1.5");
    Grants();
    EXPECT_EQ(0, DNSLookupResolverCalls());  // addresses only: no lookup

    // The visitor's resolved name (127.0.0.1 is named in /etc/hosts).
    char* name = ReverseDNSLookup("127.0.0.1");
    if (name == nullptr) GTEST_SKIP() << "127.0.0.1 has no name on this machine";
    FormatText(req.internalIp, "10.9.,%s", name);
    free(name);
    DNSLookupReset();
    CopyText(env.REMOTE_HOST, "127.0.0.1");
    CopyText(env.REMOTE_ADDR, "127.0.0.1");
    Grants();
    EXPECT_EQ(1, DNSLookupResolverCalls());

    // A command-line run has no host or address.
    env.REMOTE_HOST[0] = '\0';
    env.REMOTE_ADDR[0] = '\0';
    Refuses();
}

// The resolver of these tests: 10.0.0.7 and 2001:db8::7 are named
// h.example.com (and lead back), 203.0.113.5 is named evil.example; every
// other name leads nowhere.
static char* FakeReverse(const char* addr) {
    if (strcmp(addr, "10.0.0.7") == 0 || strcmp(addr, "2001:db8::7") == 0)
        return strdup("h.example.com");
    if (strcmp(addr, "203.0.113.5") == 0) return strdup("evil.example");
    return nullptr;
}
static int FakeForward(const char* name, const char* addr) {
    if (strcmp(name, "h.example.com") == 0)
        return strcmp(addr, "10.0.0.7") == 0 || strcmp(addr, "2001:db8::7") == 0;
    if (strcmp(name, "evil.example") == 0) return strcmp(addr, "203.0.113.5") == 0;
    return 0;
}

TEST_F(AccessTest, LocalIPMatchesWholeLabelsAndParts) {
    const AccessResolver fake = {FakeReverse, FakeForward};
    SetAccessResolverForTests(&fake);
    struct Case {
        const char* label;
        const char* internal;
        const char* host;
        const char* addr;
        int out;
    } cases[] = {
        {"empty list", "", "h.example.com", "10.0.0.7", 0},
        {"domain suffix", "example.com", "h.example.com", "10.0.0.7", 1},
        {"dotted suffix", ".example.com", "h.example.com", "10.0.0.7", 1},
        {"whole name", "h.example.com", "h.example.com", "10.0.0.7", 1},
        {"name found by reverse look-up", "example.com", "", "10.0.0.7", 1},
        {"numeric host, name looked up", "example.com", "10.0.0.7", "10.0.0.7", 1},
        {"IPv6 visitor by name", "example.com", "", "2001:db8::7", 1},
        {"not a label boundary", "example.com", "badexample.com", "10.9.9.9", 0},
        {"claimed name that does not lead back", "example.com", "intranet.example.com",
         "203.0.113.5", 0},
        {"claimed name without an address", "example.com", "h.example.com", "", 0},
        {"name without a reverse record", "example.com", "", "10.9.9.9", 0},
        {"suffix in the middle", "example.com", "example.com.evil.net", "10.9.9.9", 0},
        {"case regarded", "EXAMPLE.COM", "h.example.com", "10.0.0.7", 0},
        {"address prefix", "192.168.", "", "192.168.4.4", 1},
        {"prefix without dot", "10.1", "", "10.1.2.3", 1},
        {"not a part boundary", "10.1", "", "10.10.2.3", 0},
        {"prefix in the middle", "192.168.", "", "10.192.168.1", 0},
        {"whole address", "10.1.2.3", "", "10.1.2.3", 1},
        {"address from REMOTE_HOST is no proof", "10.1.", "10.1.2.3", "203.0.113.5", 0},
        {"IPv6 prefix of whole groups", "2001:db8:", "", "2001:db8::1", 1},
        {"IPv6 prefix without colon", "2001:db8", "", "2001:db8:1::1", 1},
        {"IPv6 part of a group", "2001:db", "", "2001:db8::1", 0},
        {"IPv6 in capitals", "2001:DB8:", "", "2001:db8::1", 1},
        {"IPv6 prefix, IPv4 visitor", "2001:", "", "10.0.0.1", 0},
        {"second fragment", "a.example,10.", "", "10.0.0.1", 1},
        {"trailing comma", "192.168.,", "", "10.0.0.1", 0},
        {"empty fragments", ",,", "h.example.com", "10.0.0.7", 0},
    };
    for (const Case& c : cases) {
        CopyText(req.internalIp, c.internal);
        EXPECT_EQ(c.out, LocalIP(&req, c.host, c.addr)) << c.label;
    }
    SetAccessResolverForTests(nullptr);
    EXPECT_EQ(0, DNSLookupResolverCalls());
}

}  // namespace
}  // namespace tw
