// The countries of a run's distinct client addresses, each looked up once.
#include "analysis/country_tally.h"

#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// Turns the sums kept for each client address into sums for each country, so that the database is
// asked once for an address and not once for a hit. ResolveCountries settles the addresses, books
// hosts that are no address as unknown, tries to open the database and hands over to
// AddAddressCountries, which adds each address to the slot its code gives. Without an open
// database the same walk still runs.
static void AddAddressCountries(const CountryDb* db, const AddressTally* addresses,
                                CountryTally* tally);

CountryTally* ResolveCountries(const char* dbPath, AddressTally* addresses) {
    SettleAddresses(addresses);
    CountryTally* tally = static_cast<CountryTally*>(CheckedCalloc(1, sizeof(CountryTally)));
    tally->addresses = static_cast<int32_t>(addresses->v4.used + addresses->v6.used);
    tally->hits[kUnknownCountry] = addresses->otherHits;
    tally->bytes[kUnknownCountry] = addresses->otherBytes;
    CountryDb* db = nullptr;
    if (dbPath[0] == '\0')
        tally->state = CountryDbState::kNotConfigured;
    else if ((db = OpenCountryDb(dbPath, tally->reason)) == nullptr)
        tally->state = CountryDbState::kUnreadable;
    else
        tally->state = CountryDbState::kRead;
    AddAddressCountries(db, addresses, tally);
    CloseCountryDb(db);
    return tally;
}

int CountrySlotOf(const char* code) {
    // The tests run left to right, so an empty or one-letter code stops at its terminator.
    if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z' || code[2] != '\0')
        return kUnknownCountry;
    // "DE" gives 3 * 26 + 4 = 82; "ZZ" gives 675, just below kUnknownCountry.
    return (code[0] - 'A') * 26 + (code[1] - 'A');
}

void CountryCodeOfSlot(int slot, char (&code)[kCountryCodeSize]) {
    code[0] = static_cast<char>('A' + slot / 26);
    code[1] = static_cast<char>('A' + slot % 26);
    code[2] = '\0';
}

// Without a database every address is unknown.
static void AddAddressCountries(const CountryDb* db, const AddressTally* addresses,
                                CountryTally* tally) {
    ForEachAddress(addresses, [db, tally](const uint8_t(&address)[kAddressBytes], int32_t hits,
                                          int64_t bytes) {
        CountryOfAddress country = {"", ""};
        if (db != nullptr) LookUpCountry(db, address, &country);
        const int slot = CountrySlotOf(country.code);
        tally->hits[slot] += hits;
        tally->bytes[slot] += bytes;
        // The first non-empty name met for a slot stays.
        if (country.name[0] != '\0' && tally->names[slot][0] == '\0')
            CopyText(tally->names[slot], country.name);
    });
}

}  // namespace tw
