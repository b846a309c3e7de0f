// The domain and file-type filters: how the lists are cut and matched.
#include "classify/filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../support/reset_fixture.h"
#include "common/text.h"

namespace tw {
namespace {

// Checks which hosts and file types the request's comma-separated filter texts let through: 1
// means kept, 0 means filtered out. Each test copies a filter into request and calls
// NotFilteredDomain or NotFilteredFileType. The first real lookup cuts the text into a list that
// later calls reuse, so a changed text takes effect only after RequestFiltersReset or the matching
// Free call. SetUp zeroes request, which leaves both filters empty so that nothing is filtered.
class FilterTest : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        memset(&request, 0, sizeof request);
    }
    ReportRequest request;
};

// An entry matches anywhere in the host, ignoring case, and not just at its end: example.com also
// filters myexample.community, and 10.0. filters 110.0.3.4.
TEST_F(FilterTest, DomainFilterTable) {
    struct Case {
        const char* filter;
        const char* host;
        int want;
    } cases[] = {
        {"", "host.example.com", 1},
        {"Example.COM", "host.example.com", 0},
        {"Example.COM", "HOST.EXAMPLE.COM", 0},
        {"example.com", "example.com.au", 0},
        {"example.com", "myexample.community", 0},
        {"example.com", "example.org", 1},
        {"a.com, b.com", "www.b.com", 0},
        {"a.com, b.com", "www.a.com", 0},
        {"a.com, b.com", "c.com", 1},
        {"a .c\tom", "x.a.com", 0},  // blanks inside an entry are dropped
        // An empty entry (a stray comma) matches nothing.
        {"a.com,", "anything.org", 1},
        {"a.com,", "www.a.com", 0},
        {"a.com,,b.com", "c.org", 1},
        {"a.com,,b.com", "x.b.com", 0},
        {",", "c.org", 1},
        {" , ", "c.org", 1},
        {"10.0.", "10.0.3.4", 0},
        {"10.0.", "110.0.3.4", 0},
        {"10.0.", "192.168.0.1", 1},
        {"a.com", "", 1},
    };
    for (const Case& c : cases) {
        RequestFiltersReset();
        CopyText(request.filterDomains, c.filter);
        EXPECT_EQ(NotFilteredDomain(&request, c.host), c.want)
            << "filter '" << c.filter << "' host '" << c.host << "'";
    }
}

TEST_F(FilterTest, DomainFilterIsCutOnceOnFirstHost) {
    CopyText(request.filterDomains, "a.com");
    // An empty or missing host neither counts as filtered nor cuts the list.
    EXPECT_EQ(NotFilteredDomain(&request, nullptr), 1);
    EXPECT_EQ(NotFilteredDomain(&request, ""), 1);
    CopyText(request.filterDomains, "b.com");
    // This is the first real host, so b.com is cut here; had either call above cut the list, a.com
    // would still be in force.
    EXPECT_EQ(NotFilteredDomain(&request, "x.b.com"), 0);
    // Cut now: a later change of the text is not seen during the run.
    CopyText(request.filterDomains, "a.com");
    EXPECT_EQ(NotFilteredDomain(&request, "x.a.com"), 1);
    EXPECT_EQ(NotFilteredDomain(&request, "x.b.com"), 0);
    // After the release the filter is cut again instead of read freed.
    FreeDomainsNow();
    // The text has been a.com since before the release, and the new cut now picks it up.
    EXPECT_EQ(NotFilteredDomain(&request, "x.a.com"), 0);
}

TEST_F(FilterTest, DomainFilterSeesAllOfALongHost) {
    CopyText(request.filterDomains, "tail.example");
    // The match sits in the last characters of a 413-character host, so a shortened working copy
    // would miss it.
    std::string host(400, 'h');
    host += ".TAIL.example";
    EXPECT_EQ(NotFilteredDomain(&request, host.c_str()), 0);
}

TEST_F(FilterTest, DomainFilterAtFullWidth) {
    // 243 characters: 121 one-letter entries and 122 commas.
    std::string filter;
    // A comma goes before each q but the first: 122 letters and 121 commas, 243 characters in all.
    for (int i = 0; i < 122; i++) filter += (i ? "," : "") + std::string(1, 'q');
    filter.resize(kFieldSize - 1);
    ASSERT_FALSE(CopyText(request.filterDomains, filter.c_str()));
    EXPECT_EQ(NotFilteredDomain(&request, "abc"), 1);
    EXPECT_EQ(NotFilteredDomain(&request, "aqc"), 0);
}

// Unlike domains, types are compared as a whole, ignoring case, after an entry without a leading
// dot gets one. So gif becomes .gif, while ..tmp keeps both dots and does not match .tmp.
TEST_F(FilterTest, FileTypeFilterTable) {
    struct Case {
        const char* filter;
        const char* type;
        int want;
    } cases[] = {
        {"gif,jpg", ".GIF", 0},       {"gif,jpg", ".html", 1},
        {"gif,jpg", "", 1},           {"gif, .jpg,PNG", ".jpg", 0},
        {"gif, .jpg,PNG", ".png", 0}, {"gif, .jpg,PNG", ".gif", 0},
        {"g i f", ".gif", 0},         {"..tmp", ".tmp", 1},
        {"..tmp", "..tmp", 0},        {"gif,", ".", 0},  // an empty entry becomes "."
        {"gif,", ".html", 1},         {"", ".gif", 1},
    };
    for (const Case& c : cases) {
        RequestFiltersReset();
        CopyText(request.filterFileTypes, c.filter);
        EXPECT_EQ(NotFilteredFileType(&request, c.type), c.want)
            << "filter '" << c.filter << "' type '" << c.type << "'";
    }
    EXPECT_EQ(NotFilteredFileType(&request, nullptr), 1);
    // Clears the lists cut above, so the null request calls cannot be answered from an earlier
    // filter.
    RequestFiltersReset();
    EXPECT_EQ(NotFilteredFileType(nullptr, ".gif"), 1);
    EXPECT_EQ(NotFilteredDomain(nullptr, "host.example"), 1);
}

TEST_F(FilterTest, FileTypeEntryAtFullWidthStaysBounded) {
    // The added dot would make this entry 244 characters long.
    std::string filter(kFieldSize - 1, 'x');
    CopyText(request.filterFileTypes, filter.c_str());
    std::string type = "." + filter;
    // Cut to 243 characters, the type is a dot and 242 x, which is what the stored entry must hold
    // once its own end is dropped.
    type.resize(kFieldSize - 1);
    EXPECT_EQ(NotFilteredFileType(&request, type.c_str()), 0);
    EXPECT_EQ(NotFilteredFileType(&request, ".x"), 1);
}

TEST_F(FilterTest, FileTypeFilterIsCutAgainAfterRelease) {
    CopyText(request.filterFileTypes, "gif");
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 0);
    CopyText(request.filterFileTypes, "jpg");
    // The list cut from gif is still in use although the text now says jpg.
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 0);
    FreeFileTypesNow();
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 1);
    EXPECT_EQ(NotFilteredFileType(&request, ".jpg"), 0);
}

}  // namespace
}  // namespace tw
