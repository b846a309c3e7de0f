// The browser brands: the MSIE test and the two brand counters of the
// browser report.
#pragma once

#include <cstdint>

namespace tw {

// 1 when agent contains "MSIE" (case-sensitive), else 0; null gives 0.
int MSIE(const char* agent);

// The brands of agent: kBrandMsie when MSIE(agent), kBrandNavigator when
// agent begins with "Mozilla/" and holds no "ompatible"; 0 for null.
constexpr int kBrandMsie = 1;
constexpr int kBrandNavigator = 2;
int BrowserBrandsOf(const char* agent);

// Counts one browser hit into the two brand counters: MsieCount for
// kBrandMsie, NavCount for kBrandNavigator. A null agent counts nowhere.
void CountBrowserBrands(const char* agent);
// The same for a hit whose brands BrowserBrandsOf gave.
void CountBrands(int brands);
// A hit of the given brands counted into *msie and *nav instead, for one
// thread's share of the hits; AddBrowserBrands adds such counts to the two
// counters.
void CountBrandsInto(int brands, int32_t* msie, int32_t* nav);
void AddBrowserBrands(int32_t msie, int32_t nav);
int32_t MsieCount();
int32_t NavCount();

// Both counters back to zero.
void BrowserBrandsReset();

}  // namespace tw
