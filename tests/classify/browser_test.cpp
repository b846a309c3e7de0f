// The browser brands: the MSIE test and the two brand counters.
#include "classify/browser.h"

#include <gtest/gtest.h>

#include "../support/reset_fixture.h"

namespace tw {
namespace {

using BrowserTest = ResetFixture;

// Runs agent strings through MSIE and CountBrowserBrands and checks the result and both counters.
// Matching depends on case, and "MMSIE 4" needs the search to recover after a false start on the
// first M.
TEST_F(BrowserTest, BrowserBrands) {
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
        // Counts add up across calls, so without this reset a row would see earlier agents.
        BrowserBrandsReset();
        EXPECT_EQ(MSIE(c.agent), c.msie) << c.agent;
        CountBrowserBrands(c.agent);
        EXPECT_EQ(MsieCount(), c.msie) << c.agent;
        EXPECT_EQ(NavCount(), c.nav) << c.agent;
    }
    EXPECT_EQ(MSIE(nullptr), 0);
}

}  // namespace
}  // namespace tw
