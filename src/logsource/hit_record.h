// The hit that one log line gives, whatever its dialect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace tw {

// One parsed request. Text fields point into the line that was parsed (or
// the parser's full-URL buffer) and stay valid until that line or the
// parser is used again; each holds at most 243 characters; null = absent.
struct HitRecord {
    char* host;
    struct tm tm;  // local calendar time of the hit, after the GMT correction
    int32_t time;  // seconds since 1970 UTC, GMT correction included
    char* url;
    size_t urlLen;  // characters of url; 0 when it is null
    int32_t status;
    uint32_t bytes;
    char* referrer;
    char* agent;
    char* realm;
    char* user;
    char* vhost;  // the virtual host the line names; null = absent
};

}  // namespace tw
