// The country database: a file in the MaxMind DB format, opened once per
// run and asked once per distinct client address.
#pragma once

#include <cstdint>

#include "classify/client_address.h"

namespace tw {

constexpr int kCountryCodeSize = 3;   // two letters
constexpr int kCountryNameSize = 64;  // the longest ISO short name is 56
constexpr int kCountryReasonSize = 160;

struct CountryDb;

// What the database says of one address. code is "" when the address is
// reserved or not in the database; name is the database's English name,
// "" when it gives the code alone.
struct CountryOfAddress {
    char code[kCountryCodeSize];
    char name[kCountryNameSize];
};

// Opens the database at path (mapped, not read); null when it cannot be
// read or is no MaxMind DB file, with the cause in reason.
CountryDb* OpenCountryDb(const char* path, char (&reason)[kCountryReasonSize]);

// The country of address. A record's country is read from "country_code"
// (the free databases of one code) or from "country" / "iso_code" with
// "country" / "names" / "en" (the commercial layout); a code that is not
// two capital letters counts as none.
void LookUpCountry(const CountryDb* db, const uint8_t (&address)[kAddressBytes],
                   CountryOfAddress* out);

// Closes db; null is ignored.
void CloseCountryDb(CountryDb* db);

}  // namespace tw
