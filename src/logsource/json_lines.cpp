// Reading a hit from one JSON object: keys chosen by the server's
// administrator are matched against the names the usual formats give each
// part of a hit; unknown keys are passed over.
#include "logsource/json_lines.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/request.h"
#include "common/text.h"
#include "logsource/field_parsers.h"
#include "logsource/form_detect.h"
#include "logsource/iso_time.h"
#include "logsource/local_time.h"

namespace tw {

// The part of a hit a key names. kNested opens an object whose keys are
// read the same way (Caddy's request and its headers).
enum class JsonRole {
    kClient,
    kTime,
    kRequestLine,
    kMethod,
    kUrl,
    kStatus,
    kBytes,
    kReferrer,
    kAgent,
    kVirtualHost,
    kNested
};

struct JsonKey {
    std::string_view name;
    JsonRole role;
    int rank;  // where two keys name one part, the lower rank wins
};

// Grouped by length, so that a key is compared with the few names of its
// own length only. "request" is a request line in nginx's formats and an
// object in Caddy's: its role follows its type.
static constexpr JsonKey kJsonKeys[] = {
    {"ip", JsonRole::kClient, 2},
    {"ts", JsonRole::kTime, 1},
    {"uri", JsonRole::kUrl, 1},
    {"date", JsonRole::kTime, 2},
    {"host", JsonRole::kVirtualHost, 1},
    {"path", JsonRole::kUrl, 2},
    {"size", JsonRole::kBytes, 1},
    {"time", JsonRole::kTime, 2},
    {"length", JsonRole::kBytes, 3},
    {"method", JsonRole::kMethod, 1},
    {"status", JsonRole::kStatus, 1},
    {"Referer", JsonRole::kReferrer, 1},
    {"headers", JsonRole::kNested, 1},
    {"request", JsonRole::kRequestLine, 1},
    {"StartUTC", JsonRole::kTime, 3},
    {"referrer", JsonRole::kReferrer, 2},
    {"client_ip", JsonRole::kClient, 1},
    {"remote_ip", JsonRole::kClient, 2},
    {"ClientHost", JsonRole::kClient, 1},
    {"StartLocal", JsonRole::kTime, 1},
    {"User-Agent", JsonRole::kAgent, 1},
    {"bytes_sent", JsonRole::kBytes, 2},
    {"time_local", JsonRole::kTime, 1},
    {"user_agent", JsonRole::kAgent, 2},
    {"RequestHost", JsonRole::kVirtualHost, 1},
    {"RequestPath", JsonRole::kUrl, 1},
    {"remote_addr", JsonRole::kClient, 1},
    {"request_uri", JsonRole::kUrl, 1},
    {"http_referer", JsonRole::kReferrer, 1},
    {"time_iso8601", JsonRole::kTime, 1},
    {"RequestMethod", JsonRole::kMethod, 1},
    {"request_method", JsonRole::kMethod, 1},
    {"body_bytes_sent", JsonRole::kBytes, 1},
    {"http_user_agent", JsonRole::kAgent, 1},
    {"request_Referer", JsonRole::kReferrer, 1},
    {"DownstreamStatus", JsonRole::kStatus, 1},
    {"request_User-Agent", JsonRole::kAgent, 1},
    {"DownstreamContentSize", JsonRole::kBytes, 1},
};

static constexpr size_t kKeyCount = sizeof kJsonKeys / sizeof kJsonKeys[0];
static constexpr size_t kLongestKey = kJsonKeys[kKeyCount - 1].name.size();

// Where the names of each length begin in the table; those of length n
// run up to the start of length n + 1.
struct KeysByLength {
    uint8_t start[kLongestKey + 2];
};

static constexpr KeysByLength IndexKeysByLength() {
    KeysByLength index{};
    size_t i = 0;
    for (size_t len = 0; len <= kLongestKey + 1; len++) {
        while (i < kKeyCount && kJsonKeys[i].name.size() < len) i++;
        index.start[len] = static_cast<uint8_t>(i);
    }
    return index;
}

static constexpr bool KeysAreGroupedByLength() {
    for (size_t i = 1; i < kKeyCount; i++) {
        if (kJsonKeys[i - 1].name.size() > kJsonKeys[i].name.size()) return false;
    }
    return true;
}
static_assert(KeysAreGroupedByLength(), "the key index needs the names grouped by length");

static constexpr KeysByLength kKeysByLength = IndexKeysByLength();

static constexpr int kRoleCount = static_cast<int>(JsonRole::kNested);
static constexpr int kNoRank = 1000;
static constexpr int kMaxDepth = 3;  // the line, Caddy's request, its headers
static constexpr size_t kNumberTextSize = 32;

// The values found for each part, by rank. Texts point into the library's
// string buffer until they are copied into the line.
struct JsonParts {
    simdjson::dom::element value[kRoleCount];
    int rank[kRoleCount];
};

// The library's parser keeps its buffers from one document to the next, so
// that a line allocates nothing once the longest line has been seen. Each
// thread has its own; a reader record is a plain block that its owners
// free, so it cannot own one.
struct JsonScratch {
    simdjson::dom::parser parser;
    std::vector<char> padded;  // the line's object, followed by the padding
};

static JsonScratch* Scratch() {
    static thread_local JsonScratch scratch;
    return &scratch;
}

// One comparison for most keys: the names of the same length differ in
// their first character but for a few.
static const JsonKey* FindKey(std::string_view name) {
    const size_t len = name.size();
    if (len == 0 || len > kLongestKey) return nullptr;
    for (size_t i = kKeysByLength.start[len]; i < kKeysByLength.start[len + 1]; i++) {
        const JsonKey& key = kJsonKeys[i];
        if (key.name[0] == name[0] && memcmp(key.name.data(), name.data(), len) == 0) return &key;
    }
    return nullptr;
}

static void Keep(JsonParts* parts, JsonRole role, int rank, simdjson::dom::element value) {
    int i = static_cast<int>(role);
    if (rank >= parts->rank[i]) return;
    parts->rank[i] = rank;
    parts->value[i] = value;
}

// Walks one object's keys into *parts; objects under kNested keys (and a
// "request" that is an object) are walked in turn, up to kMaxDepth.
static void WalkObject(simdjson::dom::object object, int depth, JsonParts* parts) {
    for (simdjson::dom::key_value_pair field : object) {
        const JsonKey* key = FindKey(field.key);
        if (key == nullptr) continue;
        const bool isObject = field.value.type() == simdjson::dom::element_type::OBJECT;
        if (isObject) {
            bool opens = key->role == JsonRole::kNested || key->role == JsonRole::kRequestLine;
            if (opens && depth < kMaxDepth)
                WalkObject(field.value.get_object().value_unsafe(), depth + 1, parts);
            continue;
        }
        if (key->role != JsonRole::kNested) Keep(parts, key->role, key->rank, field.value);
    }
}

// A header value is an array of strings in Caddy's logs: its first one.
static std::string_view TextOf(simdjson::dom::element value) {
    if (value.type() == simdjson::dom::element_type::ARRAY) {
        simdjson::dom::array array = value.get_array().value_unsafe();
        if (array.size() == 0) return {};
        value = array.at(0).value_unsafe();
    }
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) return {};
    return text;
}

// A number as an integer, or a string of digits read by reader.
static int64_t NumberOf(simdjson::dom::element value) {
    int64_t number = 0;
    double real = 0;
    if (value.get_int64().get(number) == simdjson::SUCCESS) return number;
    if (value.get_double().get(real) == simdjson::SUCCESS) {
        if (real >= 9.2e18) return INT64_MAX;
        if (real <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(real);
    }
    std::string_view text = TextOf(value);
    char buf[kNumberTextSize];
    size_t len = std::min(text.size(), sizeof buf - 1);
    memcpy(buf, text.data(), len);
    buf[len] = '\0';
    return ReadLong64(buf);
}

// Copies text into the line at *out, cut to 243 characters and terminated;
// null for an absent text or "-".
static char* PutText(char** out, std::string_view text) {
    if (text.empty() || text == "-") return nullptr;
    size_t len = std::min(text.size(), static_cast<size_t>(kFieldSize - 1));
    char* start = *out;
    memcpy(start, text.data(), len);
    start[len] = '\0';
    *out = start + len + 1;
    return start;
}

// The URL of a request line "METHOD URL PROTOCOL"; a line without a space
// is the URL itself.
static std::string_view UrlOfRequestLine(std::string_view line) {
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return line;
    std::string_view rest = line.substr(space + 1);
    return rest.substr(0, rest.find(' '));
}

// The count of seconds the decimal text of number gives as ReadUlong32
// reads it: beyond 32 bits 4294967295, a negative count negated in 32 bits.
static uint32_t EpochCountOf(int64_t number) {
    const uint64_t magnitude =
        number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    if (magnitude > UINT32_MAX) return UINT32_MAX;
    const uint32_t count = static_cast<uint32_t>(magnitude);
    return number < 0 ? 0u - count : count;
}

// A stamp as epoch seconds, converted here, or as an ISO 8601 or a
// Combined text, left in *t as calendar fields.
static JsonTime ReadTime(const ReaderSettings* settings, TimeMemo* memo,
                         simdjson::dom::element value, HitRecord* hit) {
    if (value.is_number()) {
        int32_t count = static_cast<int32_t>(EpochCountOf(NumberOf(value)));
        return ConvertEpochTime(settings, memo, PlausibleEpoch(settings, count), &hit->tm,
                                &hit->time)
                   ? JsonTime::kConverted
                   : JsonTime::kNone;
    }
    std::string_view text = TextOf(value);
    if (ParseIsoDateTime(text.data(), text.size(), &hit->tm)) return JsonTime::kCalendarFields;
    hit->tm.tm_year = 0;
    ParseDateTime1Len(text.data(), text.size(), &hit->tm);
    return hit->tm.tm_year != 0 ? JsonTime::kCalendarFields : JsonTime::kNone;
}

static simdjson::dom::element* Part(JsonParts* parts, JsonRole role) {
    int i = static_cast<int>(role);
    return parts->rank[i] == kNoRank ? nullptr : &parts->value[i];
}

// Fills the hit from the parts; the texts go into the line from its start.
static void FillHit(JsonParts* parts, char* line, HitRecord* hit) {
    char* out = line;
    simdjson::dom::element* v;
    std::string_view url;
    if ((v = Part(parts, JsonRole::kUrl)) != nullptr)
        url = TextOf(*v);
    else if ((v = Part(parts, JsonRole::kRequestLine)) != nullptr)
        url = UrlOfRequestLine(TextOf(*v));
    hit->url = PutText(&out, url);
    hit->urlLen = hit->url != nullptr ? strlen(hit->url) : 0;
    if ((v = Part(parts, JsonRole::kClient)) != nullptr) hit->host = PutText(&out, TextOf(*v));
    if ((v = Part(parts, JsonRole::kReferrer)) != nullptr)
        hit->referrer = PutText(&out, TextOf(*v));
    if ((v = Part(parts, JsonRole::kAgent)) != nullptr) hit->agent = PutText(&out, TextOf(*v));
    if ((v = Part(parts, JsonRole::kVirtualHost)) != nullptr)
        hit->vhost = PutText(&out, TextOf(*v));
    if ((v = Part(parts, JsonRole::kStatus)) != nullptr) {
        int64_t status = NumberOf(*v);
        hit->status = status >= INT32_MIN && status <= INT32_MAX ? static_cast<int32_t>(status) : 0;
    }
    if ((v = Part(parts, JsonRole::kBytes)) != nullptr) {
        int64_t bytes = NumberOf(*v);
        hit->bytes = bytes < 0 ? 0 : bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    }
}

JsonTime ReadJsonLine(const ReaderSettings* settings, TimeMemo* memo, char* line, HitRecord* hit) {
    const char* object = FindJsonObject(line);
    if (object == nullptr) return JsonTime::kNone;
    const size_t len = strlen(object);
    JsonScratch* scratch = Scratch();
    if (scratch->padded.size() < len + simdjson::SIMDJSON_PADDING)
        scratch->padded.resize(len + simdjson::SIMDJSON_PADDING);
    memcpy(scratch->padded.data(), object, len);
    simdjson::dom::element root;
    if (scratch->parser.parse(scratch->padded.data(), len, false).get(root) != simdjson::SUCCESS)
        return JsonTime::kNone;
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS) return JsonTime::kNone;
    JsonParts parts;
    std::fill(parts.rank, parts.rank + kRoleCount, kNoRank);
    WalkObject(top, 1, &parts);
    simdjson::dom::element* time = Part(&parts, JsonRole::kTime);
    if (time == nullptr) return JsonTime::kNone;
    JsonTime read = ReadTime(settings, memo, *time, hit);
    if (read == JsonTime::kNone) return read;
    FillHit(&parts, line, hit);
    return hit->url != nullptr ? read : JsonTime::kNone;
}

}  // namespace tw
