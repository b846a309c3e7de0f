// The countries section's counters: the hits and bytes of each country,
// made once after the counting from the hits of each distinct address.
#pragma once

#include <cstdint>

#include "analysis/address_tally.h"
#include "classify/country_db.h"

namespace tw {

// Whether the run had a country database to read.
enum class CountryDbState { kNotConfigured, kUnreadable, kRead };

// A slot per pair of capital letters, and one for the unknown: reserved
// addresses, addresses the database does not hold, and hosts that are no
// address (names).
constexpr int kLetterPairs = 26 * 26;
constexpr int kUnknownCountry = kLetterPairs;
constexpr int kCountrySlots = kLetterPairs + 1;

struct CountryTally {
    CountryDbState state;
    char reason[kCountryReasonSize];  // kUnreadable: why
    int32_t addresses;                // distinct client addresses counted
    int32_t hits[kCountrySlots];
    int64_t bytes[kCountrySlots];
    char names[kCountrySlots][kCountryNameSize];  // the database's names, "" none
};

// The countries of *addresses from the database at dbPath ("" when none is
// configured: every hit is then unknown, and state says so), settled first
// (SettleAddresses). A failed allocation ends the process.
CountryTally* ResolveCountries(const char* dbPath, AddressTally* addresses);

// The slot of a two-letter code; kUnknownCountry for "" or any other text.
int CountrySlotOf(const char* code);
// The code of a slot below kLetterPairs.
void CountryCodeOfSlot(int slot, char (&code)[kCountryCodeSize]);

}  // namespace tw
