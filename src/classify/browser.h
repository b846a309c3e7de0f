// The browser brands: the MSIE test and the two brand counters of the
// browser report.
#pragma once

#include <cstdint>

namespace tw {

// 1 when agent contains "MSIE" (case-sensitive), else 0; null gives 0.
int MSIE(const char* agent);

// Counts one browser hit into the two brand counters: MsieCount when MSIE
// (agent), NavCount when agent begins with "Mozilla/" and holds no
// "ompatible". A null agent counts nowhere.
void CountBrowserBrands(const char* agent);
// The same test counted into *msie and *nav instead, for one thread's share
// of the hits; AddBrowserBrands adds such counts to the two counters.
void CountBrowserBrandsInto(const char* agent, int32_t* msie, int32_t* nav);
void AddBrowserBrands(int32_t msie, int32_t nav);
int32_t MsieCount();
int32_t NavCount();

// Both counters back to zero.
void BrowserBrandsReset();

}  // namespace tw
