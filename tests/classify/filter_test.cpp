#include "classify/filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text.h"

namespace tw {
namespace {

class FilterTest : public ::testing::Test {
   protected:
    void SetUp() override {
        RequestFiltersReset();
        memset(&request, 0, sizeof request);
    }
    void TearDown() override { RequestFiltersReset(); }
    ReportRequest request;
};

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
        {"a .c\tom", "x.a.com", 0},     // blanks inside an entry are dropped
        {"a.com,", "anything.org", 0},  // the empty entry occurs everywhere
        {"a.com,,b.com", "c.org", 0},
        {" , ", "c.org", 0},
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
    EXPECT_EQ(NotFilteredDomain(&request, "x.b.com"), 0);
    // Cut now: a later change of the text is not seen during the run.
    CopyText(request.filterDomains, "a.com");
    EXPECT_EQ(NotFilteredDomain(&request, "x.a.com"), 1);
    EXPECT_EQ(NotFilteredDomain(&request, "x.b.com"), 0);
    // After the release the filter is cut again instead of read freed.
    FreeDomainsNow();
    EXPECT_EQ(NotFilteredDomain(&request, "x.a.com"), 0);
}

TEST_F(FilterTest, DomainFilterSeesAllOfALongHost) {
    CopyText(request.filterDomains, "tail.example");
    std::string host(400, 'h');
    host += ".TAIL.example";
    EXPECT_EQ(NotFilteredDomain(&request, host.c_str()), 0);
}

TEST_F(FilterTest, DomainFilterAtFullWidth) {
    // 243 characters: 121 one-letter entries and 122 commas.
    std::string filter;
    for (int i = 0; i < 122; i++) filter += (i ? "," : "") + std::string(1, 'q');
    filter.resize(kFieldSize - 1);
    ASSERT_FALSE(CopyText(request.filterDomains, filter.c_str()));
    EXPECT_EQ(NotFilteredDomain(&request, "abc"), 1);
    EXPECT_EQ(NotFilteredDomain(&request, "aqc"), 0);
}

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
    RequestFiltersReset();
    EXPECT_EQ(NotFilteredFileType(nullptr, ".gif"), 1);
    EXPECT_EQ(NotFilteredDomain(nullptr, "host.example"), 1);
}

TEST_F(FilterTest, FileTypeEntryAtFullWidthStaysBounded) {
    // The added dot would make this entry 244 characters long.
    std::string filter(kFieldSize - 1, 'x');
    CopyText(request.filterFileTypes, filter.c_str());
    std::string type = "." + filter;
    type.resize(kFieldSize - 1);
    EXPECT_EQ(NotFilteredFileType(&request, type.c_str()), 0);
    EXPECT_EQ(NotFilteredFileType(&request, ".x"), 1);
}

TEST_F(FilterTest, FileTypeFilterIsCutAgainAfterRelease) {
    CopyText(request.filterFileTypes, "gif");
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 0);
    CopyText(request.filterFileTypes, "jpg");
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 0);
    FreeFileTypesNow();
    EXPECT_EQ(NotFilteredFileType(&request, ".gif"), 1);
    EXPECT_EQ(NotFilteredFileType(&request, ".jpg"), 0);
}

TEST_F(FilterTest, BrowserBrands) {
    struct Case {
        const char* agent;
        int msie;
        int nav;
    } cases[] = {
        {"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)", 1, 0},
        {"Mozilla/4.7 [en] (X11; I; Linux)", 0, 1},
        {"Lynx/2.8", 0, 0},
        {"MMSIE 4", 1, 0},
        {"msie 6", 0, 0},
        {"mozilla/4.7", 0, 0},
        {"Mozilla/5.0 (Incompatible)", 0, 0},
        {"MSI", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        RequestFiltersReset();
        EXPECT_EQ(MSIE(c.agent), c.msie) << c.agent;
        CountBrowserBrands(c.agent);
        EXPECT_EQ(MsieCount(), c.msie) << c.agent;
        EXPECT_EQ(NavCount(), c.nav) << c.agent;
    }
    EXPECT_EQ(MSIE(nullptr), 0);
}

}  // namespace
}  // namespace tw
