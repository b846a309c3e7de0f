// Domain-type codes turned into the descriptions of the networks file.
#include "classify/network.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/list.h"
#include "analysis/run_analysis.h"
#include "analysis/smart_memory.h"
#include "classify/dnslook.h"
#include "classify/filter.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "request/request_flow.h"
#include "search/search.h"

namespace tw {
namespace {

std::string Fixture(const char* name) {
    return std::string(TW_TEST_DATA_DIR) + "/network_data/" + name;
}

std::string Resolve(const char* code, const std::string& path) {
    char item[kFieldSize];
    CopyText(item, code);
    ResolveItem(item, path.c_str());
    return item;
}

TEST(ResolveItemTest, CodesBecomeDescriptions) {
    struct Case {
        const char* file;
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"Networks", "de", "Germany"},  // upper-cased, CR LF line end removed
        {"Networks", "COM", "Commercial"},
        {"Networks", "xyz", "XYZ"},                        // not in the file: upper case only
        {"Networks", "edu", "Educational"},                // a code alone takes the next line
        {"Networks", "NET", "Network & <b>Provider</b>"},  // escaped where it is written
        {"Networks", "empty", "EMPTY"},                    // no description at all: the code stays
        {"Networks", "Germany", "GERMANY"},                // descriptions are not codes
        {"NoEnd", "xy", "Last line without end"},
        {"missing-file", "de", "DE"},
        // A code is at most 19 characters; the rest of the run is read as
        // the start of the description.
        {"Long", "ABCDEFGHIJKLMNOPQRS", "TUVWXYZ rest"},
        {"Long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.code);
        EXPECT_EQ(Resolve(c.code, Fixture(c.file)), c.result);
    }
}

TEST(ResolveItemTest, LongDescriptionIsCutAt99) {
    EXPECT_EQ(Resolve("long", Fixture("Long")), std::string(99, 'D'));
    // The part of the line that did not fit is not taken for a code.
    EXPECT_EQ(Resolve("DDDDDDDDDDDDDDDDDDD", Fixture("Long")), "DDDDDDDDDDDDDDDDDDD");
    EXPECT_EQ(Resolve("after", Fixture("Long")), "After the long one");
}

TEST(ResolveItemTest, EmptyPathLeavesUpperCase) {
    EXPECT_EQ(Resolve("uk", ""), "UK");
    char item[kFieldSize];
    CopyText(item, "fr");
    ResolveItem(item, nullptr);
    EXPECT_STREQ(item, "FR");
}

// When the analysis asks for names. Only 127.0.0.1 (answered from the
// machine's hosts file) and host names (never sent to the resolver) appear,
// so no run needs the network; the lookup module counts every lookup.
class DnsModes : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/tw_dnsmodes_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        log_ = dir_ + "/access_log";
        FILE* f = fopen(log_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const char* const lines[] = {
            "127.0.0.1 - - [05/Mar/2001:10:00:00 +0000] \"GET /a.html HTTP/1.0\" 200 100",
            "www.example.com - - [05/Mar/2001:10:00:01 +0000] \"GET /b.html HTTP/1.0\" 200 100",
            "127.0.0.1 - - [05/Mar/2001:10:00:02 +0000] \"GET /c.html HTTP/1.0\" 200 100",
            "127.0.0.1 - - [05/Mar/2001:10:00:03 +0000] \"GET /d.gif HTTP/1.0\" 200 100",
        };
        for (const char* line : lines) fprintf(f, "%s\n", line);
        fclose(f);
    }
    void TearDown() override {
        unlink(log_.c_str());
        rmdir(dir_.c_str());
    }

    // Runs one analysis; returns the page and sets *calls to the lookups made.
    std::string Run(int dns, const char* filterDomains, const char* filterFileTypes, int domains,
                    int domainTypes, int* calls) {
        SearchReset();
        DestroyListRegistry();
        SmartMemoryReset();
        RequestFiltersReset();
        DNSLookupReset();
        ResetAnalysis();
        ReportRequest req;
        CgiEnvironment env;
        initialize(&req, &env);
        FormatText(req.logs, "%s/access_log*", dir_.c_str());
        CopyText(req.homeUrl, "http://www.site.example");
        CopyText(req.dateStart, "03052001");
        CopyText(req.dateEnd, "03052001");
        CopyText(req.findPath, "/");
        req.subdirs = 1;
        req.dnsLookupEnabled = dns;
        CopyText(req.filterDomains, filterDomains);
        CopyText(req.filterFileTypes, filterFileTypes);
        req.domains.enabled = domains;
        req.domainTypes.enabled = domainTypes;
        req.requests.enabled = 1;

        char* data = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&data, &size);
        SetOutStream(stream);
        AnalyzeLogs(&req, &env);
        SetOutStream(nullptr);
        fclose(stream);
        std::string out(data, size);
        free(data);
        *calls = DNSLookupResolverCalls();
        SearchReset();
        DestroyListRegistry();
        return out;
    }
    static std::string Requests(const std::string& out) {
        const std::string key = "<b>HTTP Requests:</b></td><td width=\"50%\">";
        size_t at = out.find(key);
        if (at == std::string::npos) return "(no row)";
        at += key.size();
        return out.substr(at, out.find('<', at) - at);
    }

    std::string dir_;
    std::string log_;
};

TEST_F(DnsModes, LookupsPerMode) {
    struct Case {
        const char* label;
        int dns;
        const char* filterDomains;
        const char* filterFileTypes;
        int domains, domainTypes;
        int calls;             // lookups asked of the cache's resolver
        const char* requests;  // hits counted
        int numericShown;      // 127.0.0.1 reached a domain report unresolved
    };
    const Case cases[] = {
        {"off", 0, "", "", 1, 1, 0, "4", 1},
        // Early: every host once (the cache answers the repeats), then the
        // name is filtered out.
        {"early, names in filter", 1, "localhost", "", 0, 0, 2, "1", 0},
        // Early lookups skip hits whose file type is filtered out.
        {"early, gif not resolved", 1, "nowhere.example", "gif", 1, 0, 2, "3", 0},
        // Late: no domain report, no lookup at all.
        {"late, no domain report", 1, "", "", 0, 0, 0, "4", 0},
        // Late: only the numeric host, once, for the domain reports.
        {"late, domains", 1, "", "", 1, 0, 1, "4", 0},
        {"late, domain types", 1, "10.9.8.", "", 0, 1, 1, "4", 0},
        {"late, filtered file type", 1, "", "gif", 1, 0, 1, "3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int calls = -1;
        std::string out =
            Run(c.dns, c.filterDomains, c.filterFileTypes, c.domains, c.domainTypes, &calls);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Requests(out), c.requests);
        // The machine's name for 127.0.0.1 differs between systems; what
        // is fixed is that a resolved address no longer shows as a number.
        EXPECT_EQ(out.find("<td>127.0.0</td>") != std::string::npos ||
                      out.find("<td>UNKNOWN</td>") != std::string::npos,
                  c.numericShown == 1);
    }
}

}  // namespace
}  // namespace tw
