// The country of a client address from a MaxMind DB file, read with
// libmaxminddb.
#include "classify/country_db.h"

#include <maxminddb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/text.h"

namespace tw {

// Turns a 16-byte client address into a country code and name by way of a memory-mapped database.
// The handle from OpenCountryDb serves one look-up after another until CloseCountryDb unmaps and
// frees it. A look-up drops reserved addresses, rebuilds a socket address for the library and
// copies the strings of the record found into the caller's struct, so results outlive the handle.
struct CountryDb {
    MMDB_s mmdb;
};

static int ReadStringAt(MMDB_entry_s* entry, char* out, size_t size, const char* const* path);
static int IsCountryCode(const char* code);

CountryDb* OpenCountryDb(const char* path, char (&reason)[kCountryReasonSize]) {
    CountryDb* db = static_cast<CountryDb*>(CheckedCalloc(1, sizeof(CountryDb)));
    // Cleared so that a non-zero errno below stems from this open and not from an earlier failed
    // call.
    errno = 0;
    const int status = MMDB_open(path, MMDB_MODE_MMAP, &db->mmdb);
    if (status == MMDB_SUCCESS) return db;
    // The library's text for a file it could not open names no cause.
    if ((status == MMDB_FILE_OPEN_ERROR || status == MMDB_IO_ERROR) && errno != 0)
        FormatText(reason, "%s", strerror(errno));
    else
        FormatText(reason, "%s", MMDB_strerror(status));
    free(db);
    return nullptr;
}

void LookUpCountry(const CountryDb* db, const uint8_t (&address)[kAddressBytes],
                   CountryOfAddress* out) {
    out->code[0] = '\0';
    out->name[0] = '\0';
    if (IsReservedAddress(address)) return;
    struct sockaddr_in v4 = {};
    struct sockaddr_in6 v6 = {};
    const struct sockaddr* sa;
    // The last four bytes of a mapped address are already in the network order sin_addr wants. v4
    // and v6 are declared outside the branches because sa still points at one of them during the
    // look-up.
    if (IsMappedIpv4(address)) {
        v4.sin_family = AF_INET;
        memcpy(&v4.sin_addr, address + 12, 4);
        sa = reinterpret_cast<const struct sockaddr*>(&v4);
    } else {
        v6.sin6_family = AF_INET6;
        memcpy(&v6.sin6_addr, address, kAddressBytes);
        sa = reinterpret_cast<const struct sockaddr*>(&v6);
    }
    int error = MMDB_SUCCESS;
    MMDB_lookup_result_s result = MMDB_lookup_sockaddr(&db->mmdb, sa, &error);
    if (error != MMDB_SUCCESS || !result.found_entry) return;
    static const char* const kFlatCode[] = {"country_code", nullptr};
    static const char* const kNestedCode[] = {"country", "iso_code", nullptr};
    static const char* const kNestedName[] = {"country", "names", "en", nullptr};
    // ReadStringAt writes only on success, so code is still "" when both layouts fail. A flat
    // string that is no country code ends the look-up; the nested layout is not tried then.
    if (!ReadStringAt(&result.entry, out->code, sizeof out->code, kFlatCode) &&
        !ReadStringAt(&result.entry, out->code, sizeof out->code, kNestedCode))
        return;
    if (!IsCountryCode(out->code)) {
        out->code[0] = '\0';
        return;
    }
    ReadStringAt(&result.entry, out->name, sizeof out->name, kNestedName);
}

void CloseCountryDb(CountryDb* db) {
    if (db == nullptr) return;
    MMDB_close(&db->mmdb);
    free(db);
}

// The UTF-8 string at path of the entry into out (cut to size - 1 bytes);
// 0 when there is none. The database's strings are not terminated.
static int ReadStringAt(MMDB_entry_s* entry, char* out, size_t size, const char* const* path) {
    MMDB_entry_data_s data;
    if (MMDB_aget_value(entry, &data, path) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_UTF8_STRING)
        return 0;
    // One byte stays free for the terminator: the 3-byte code buffer takes at most 2 bytes of
    // text.
    const size_t len = data.data_size < size - 1 ? data.data_size : size - 1;
    memcpy(out, data.utf8_string, len);
    out[len] = '\0';
    return 1;
}

// The tests run left to right and stop at the first failure, so nothing after the terminator of a
// shorter text is read.
static int IsCountryCode(const char* code) {
    return code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z' && code[2] == '\0';
}

}  // namespace tw
