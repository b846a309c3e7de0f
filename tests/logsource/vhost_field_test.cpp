// The virtual host each dialect names: the prefix of a Combined line, the
// site format's codes, the W3C Host header and site name, the balancer's
// absolute URL, the object store's bucket and CloudFront's host column.
#include <string>
#include <vector>

#include "fixture.h"

namespace tw {

namespace {

// Feeds log lines of several dialects to the parser and compares the virtual host of each
// resulting hit, read as text. A hit that names no host is expected as "(null)". The tests either
// parse a whole fixture log through ParseFile or feed single lines, and they reset the source
// before each log so that one case's format does not carry into the next. Where a dialect has
// directive lines, these are fed ahead of the data lines they describe. Realm, host and URL are
// checked beside the vhost where taking the host out of a line could disturb them.
std::string VhostText(const HitRecord& h) {
    return Text(h.vhost);
}

class VhostFieldTest : public LogSourceTest {
   protected:
    // The vhost of every data line of lines, fed as one log; "skipped" for
    // a data line that gives no hit.
    std::vector<std::string> VhostsOf(const std::vector<std::string>& lines) {
        // One reset for the whole list, not one per line: a #Fields line has to stay in force for
        // the data lines that follow it.
        Reset();
        UseZone("EST5");
        std::vector<std::string> got;
        for (const std::string& line : lines) {
            HitRecord hit;
            const int read = Feed(line, &hit);
            // Directive lines are fed for their effect but leave no entry, so the result has one
            // item per data line and can be compared by position.
            if (line[0] != '#') got.push_back(read ? VhostText(hit) : "skipped");
        }
        return got;
    }
};

TEST_F(VhostFieldTest, FixtureLogsOfEachFormNameTheirHost) {
    struct FileCase {
        const char* file;
        std::vector<std::string> vhosts;
    };
    const FileCase cases[] = {
        // The port is no part of the host; plain lines among them name none.
        {"combined_vhost.log", {"www.site.example", "shop.site.example", "(null)", "(null)"}},
        // Two sites sharing URLs, one in other letter case and ports, a line
        // without a host and a host holding markup, as written.
        {"vhost_two_sites.log",
         {"www.one.example", "www.one.example", "WWW.One.Example", "shop.two.example",
          "shop.two.example", "shop.two.example", "shop.two.example", "(null)", "x<b>.example"}},
        {"alb.log", {"www.example.com", "www.example.com"}},
        {"s3.log", {"bucket", "bucket"}},
        {"cloudfront.log", {"d111.cloudfront.net", "d111.cloudfront.net"}},
        {"clf.log", {"(null)", "(null)", "(null)"}},
    };
    for (const FileCase& c : cases) {
        Reset();
        std::vector<std::string> got = ParseFile(source, c.file, VhostText);
        // Only the first three hits of this log are compared. Were there fewer, resize would fill
        // up with empty strings, which differ from "(null)" and still fail the comparison.
        if (std::string(c.file) == "clf.log") got.resize(3);
        EXPECT_EQ(got, c.vhosts) << c.file;
    }
}

// The Host header wins whenever it holds a value, and the site name stands in when the header is
// "-". Cases with the two columns in either order show that the choice does not depend on which
// comes first.
TEST_F(VhostFieldTest, W3cHostHeaderBeatsSiteName) {
    struct ListCase {
        const char* label;
        std::vector<std::string> lines;
        std::vector<std::string> vhosts;
    };
    const char* ext = "#Fields: date time s-sitename cs-uri-stem cs-host";
    const char* iis = "#Software: Microsoft Internet Information Services 10.0";
    const ListCase cases[] = {
        {"extended: header, site name alone, port and dot dropped",
         {ext, "2000-10-10 01:00:00 W3SVC1 /a Shop.Example:8080", "2000-10-10 01:00:01 W3SVC1 /b -",
          "2000-10-10 01:00:02 - /c www.example."},
         {"Shop.Example", "W3SVC1", "www.example"}},
        {"extended: header before the site name",
         {"#Fields: date time cs(Host) s-sitename cs-uri-stem",
          "2000-10-10 01:00:00 a.example W3SVC2 /a"},
         {"a.example"}},
        {"IIS: site name and Host header",
         {iis, "#Fields: date time s-sitename cs-uri-stem cs-host",
          "2000-10-10 01:00:00 W3SVC1 /a b.example", "2000-10-10 01:00:01 W3SVC1 /b -"},
         {"b.example", "W3SVC1"}},
        {"extended without any host field",
         {"#Fields: date time cs-uri-stem", "2000-10-10 01:00:00 /a"},
         {"(null)"}},
    };
    for (const ListCase& c : cases) EXPECT_EQ(VhostsOf(c.lines), c.vhosts) << c.label;
}

// A single cs-host column fills two fields of the hit, so recording the vhost must not take the
// value away from the realm.
TEST_F(VhostFieldTest, W3cHostHeaderStaysTheRealm) {
    Reset();
    UseZone("EST5");
    HitRecord hit;
    // The directive only sets up the columns. The hit that is checked comes from the next line,
    // which must return 1.
    Feed("#Fields: date time cs-uri-stem cs-host", &hit);
    ASSERT_EQ(Feed("2000-10-10 01:00:00 /a c.example", &hit), 1);
    EXPECT_EQ(Text(hit.realm), "c.example");
    EXPECT_EQ(Text(hit.vhost), "c.example");
}

TEST_F(VhostFieldTest, SiteFormatCodes) {
    struct CodeCase {
        const char* format;
        const char* line;
        const char* vhost;
        const char* realm;
    };
    // V beats N in either order, and N's value is used once V is "-". M sets the realm as well as
    // the vhost, while V and N leave the realm empty. A lone ":80" is a port without a host and
    // names none. In "[2001:db8::1]:443" the brackets and the port go, but the colons inside the
    // address stay.
    const CodeCase cases[] = {
        {"S3uV", "2000-10-10 /x Www.Example.com:443", "Www.Example.com", "(null)"},
        {"S3uM", "2000-10-10 /x www.example.com", "www.example.com", "www.example.com"},
        {"S3uNV", "2000-10-10 /x site1 www.example.com", "www.example.com", "(null)"},
        {"S3uVN", "2000-10-10 /x www.example.com site1", "www.example.com", "(null)"},
        {"S3uVN", "2000-10-10 /x - site1", "site1", "(null)"},
        {"S3uV", "2000-10-10 /x :80", "(null)", "(null)"},
        {"S3uV", "2000-10-10 /x [2001:db8::1]:443", "2001:db8::1", "(null)"},
    };
    for (const CodeCase& c : cases) {
        Reset();
        UseZone("EST5");
        // The format has to be in place before the line is fed, because it decides which column is
        // which.
        SetFormat(c.format, kLevelForm);
        HitRecord hit;
        // ASSERT rather than EXPECT: without a parsed hit, the fields compared below would mean
        // nothing.
        ASSERT_EQ(Feed(c.line, &hit), 1) << c.format << " " << c.line;
        EXPECT_EQ(Text(hit.vhost), c.vhost) << c.format << " " << c.line;
        EXPECT_EQ(Text(hit.realm), c.realm) << c.format << " " << c.line;
    }
}

// The request holds an absolute URL, which is split in two: scheme, host and port leave the URL,
// and the path with its query stays as written.
TEST_F(VhostFieldTest, BalancerHostLeavesThePathWhole) {
    // Stops inside the quoted request, right after the method. Each case appends its URL, and the
    // Feed call below adds the protocol, the closing quote and the remaining columns.
    const std::string head =
        "2024-10-10T13:56:00.945958Z my-loadbalancer 192.0.2.21:2817 10.0.0.1:80 0.000086 "
        "0.001048 0.001337 200 200 0 57 \"GET ";
    struct UrlCase {
        const char* url;
        const char* vhost;
        const char* path;
    };
    const UrlCase cases[] = {
        {"https://www.example.com:443/p/q?x=1", "www.example.com", "/p/q?x=1"},
        {"http://www.example.com/", "www.example.com", "/"},
        {"http://bare.example", "bare.example", "/"},
        {"https://[2001:db8::1]:443/v6", "2001:db8::1", "/v6"},
        {"/relative", "(null)", "/relative"},
    };
    for (const UrlCase& c : cases) {
        Reset();
        UseZone("EST5");
        HitRecord hit;
        ASSERT_EQ(Feed(head + c.url + " HTTP/1.1\" \"-\" - -", &hit), 1) << c.url;
        EXPECT_EQ(Text(hit.vhost), c.vhost) << c.url;
        EXPECT_EQ(Text(hit.url), c.path) << c.url;
    }
}

// An overlong host is shortened to what its field can hold, and the rest of the line is still read
// from the right places.
TEST_F(VhostFieldTest, LongPrefixHostIsCutAsEveryField) {
    // Must stay longer than kFieldSize - 1, or nothing would be cut and the expected length below
    // would be wrong.
    const std::string host(300, 'h');
    Reset();
    UseZone("EST5");
    HitRecord hit;
    ASSERT_EQ(Feed(host + ":80 10.0.0.1 - - [10/Oct/2000:01:00:00 -0500] \"GET /a HTTP/1.0\" 200 1",
                   &hit),
              1);
    // One byte of the field is left for the terminating null. The client address and URL checked
    // next show that the characters cut off do not spill into later fields.
    EXPECT_EQ(Text(hit.vhost), std::string(kFieldSize - 1, 'h'));
    EXPECT_EQ(Text(hit.host), "10.0.0.1");
    EXPECT_EQ(Text(hit.url), "/a");
}

}  // namespace

}  // namespace tw
