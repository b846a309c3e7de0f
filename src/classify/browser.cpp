// The browser brands: the MSIE test and the two brand counters of the
// browser report.
#include "classify/browser.h"

#include <cstring>

namespace tw {

// The brand counters of a one-thread run; a run on threads counts them in
// each share's AnalysisState and adds them here when the shares merge.
static int32_t mMsieCount = 0;
static int32_t mNavCount = 0;

int MSIE(const char* agent) {
    if (agent == nullptr) return 0;
    return strstr(agent, "MSIE") != nullptr ? 1 : 0;
}

void CountBrowserBrands(const char* agent) {
    CountBrands(BrowserBrandsOf(agent));
}

void CountBrands(int brands) {
    CountBrandsInto(brands, &mMsieCount, &mNavCount);
}

int BrowserBrandsOf(const char* agent) {
    if (agent == nullptr) return 0;
    int brands = MSIE(agent) ? kBrandMsie : 0;
    // Leaving off the first letter accepts both "Compatible" and "compatible": "Mozilla/4.0
    // (compatible; MSIE 6.0)" is thus kBrandMsie alone, giving 1.
    if (strncmp(agent, "Mozilla/", 8) == 0 && strstr(agent, "ompatible") == nullptr)
        brands |= kBrandNavigator;
    return brands;
}

void CountBrandsInto(int brands, int32_t* msie, int32_t* nav) {
    if ((brands & kBrandMsie) != 0) (*msie)++;
    if ((brands & kBrandNavigator) != 0) (*nav)++;
}

void AddBrowserBrands(int32_t msie, int32_t nav) {
    mMsieCount += msie;
    mNavCount += nav;
}

int32_t MsieCount() {
    return mMsieCount;
}
int32_t NavCount() {
    return mNavCount;
}

void BrowserBrandsReset() {
    mMsieCount = 0;
    mNavCount = 0;
}

}  // namespace tw
