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
    kNested
};

struct JsonKey {
    std::string_view name;
    JsonRole role;
    int rank;  // where two keys name one part, the lower rank wins
};

// Sorted by name for the binary search. "request" is a request line in
// nginx's formats and an object in Caddy's: its role follows its type.
static constexpr JsonKey kJsonKeys[] = {
    {"ClientHost", JsonRole::kClient, 1},
    {"DownstreamContentSize", JsonRole::kBytes, 1},
    {"DownstreamStatus", JsonRole::kStatus, 1},
    {"Referer", JsonRole::kReferrer, 1},
    {"RequestMethod", JsonRole::kMethod, 1},
    {"RequestPath", JsonRole::kUrl, 1},
    {"StartLocal", JsonRole::kTime, 1},
    {"StartUTC", JsonRole::kTime, 3},
    {"User-Agent", JsonRole::kAgent, 1},
    {"body_bytes_sent", JsonRole::kBytes, 1},
    {"bytes_sent", JsonRole::kBytes, 2},
    {"client_ip", JsonRole::kClient, 1},
    {"date", JsonRole::kTime, 2},
    {"headers", JsonRole::kNested, 1},
    {"http_referer", JsonRole::kReferrer, 1},
    {"http_user_agent", JsonRole::kAgent, 1},
    {"ip", JsonRole::kClient, 2},
    {"length", JsonRole::kBytes, 3},
    {"method", JsonRole::kMethod, 1},
    {"path", JsonRole::kUrl, 2},
    {"referrer", JsonRole::kReferrer, 2},
    {"remote_addr", JsonRole::kClient, 1},
    {"remote_ip", JsonRole::kClient, 2},
    {"request", JsonRole::kRequestLine, 1},
    {"request_Referer", JsonRole::kReferrer, 1},
    {"request_User-Agent", JsonRole::kAgent, 1},
    {"request_method", JsonRole::kMethod, 1},
    {"request_uri", JsonRole::kUrl, 1},
    {"size", JsonRole::kBytes, 1},
    {"status", JsonRole::kStatus, 1},
    {"time", JsonRole::kTime, 2},
    {"time_iso8601", JsonRole::kTime, 1},
    {"time_local", JsonRole::kTime, 1},
    {"ts", JsonRole::kTime, 1},
    {"uri", JsonRole::kUrl, 1},
    {"user_agent", JsonRole::kAgent, 2},
};

static constexpr bool KeysAreSorted() {
    for (size_t i = 1; i < sizeof kJsonKeys / sizeof kJsonKeys[0]; i++) {
        if (!(kJsonKeys[i - 1].name < kJsonKeys[i].name)) return false;
    }
    return true;
}
static_assert(KeysAreSorted(), "the key table is searched by halves");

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

static const JsonKey* FindKey(std::string_view name) {
    const JsonKey* end = kJsonKeys + sizeof kJsonKeys / sizeof kJsonKeys[0];
    const JsonKey* found = std::lower_bound(
        kJsonKeys, end, name, [](const JsonKey& k, std::string_view n) { return k.name < n; });
    return found != end && found->name == name ? found : nullptr;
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

// A stamp as epoch seconds, an ISO 8601 text or a Combined one.
static int ReadTime(const ReaderSettings* settings, simdjson::dom::element value, struct tm* t) {
    if (value.is_number()) {
        char buf[kNumberTextSize];
        FormatText(buf, "%lld", static_cast<long long>(NumberOf(value)));
        t->tm_year = 0;
        ParseEpoch(settings, buf, t);
        return t->tm_year != 0;
    }
    std::string_view text = TextOf(value);
    if (ParseIsoDateTime(text.data(), text.size(), t)) return 1;
    t->tm_year = 0;
    ParseDateTime1Len(text.data(), text.size(), t);
    return t->tm_year != 0;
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
    if ((v = Part(parts, JsonRole::kStatus)) != nullptr) {
        int64_t status = NumberOf(*v);
        hit->status = status >= INT32_MIN && status <= INT32_MAX ? static_cast<int32_t>(status) : 0;
    }
    if ((v = Part(parts, JsonRole::kBytes)) != nullptr) {
        int64_t bytes = NumberOf(*v);
        hit->bytes = bytes < 0 ? 0 : bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    }
}

int ReadJsonLine(const ReaderSettings* settings, char* line, HitRecord* hit) {
    const char* object = FindJsonObject(line);
    if (object == nullptr) return 0;
    const size_t len = strlen(object);
    JsonScratch* scratch = Scratch();
    if (scratch->padded.size() < len + simdjson::SIMDJSON_PADDING)
        scratch->padded.resize(len + simdjson::SIMDJSON_PADDING);
    memcpy(scratch->padded.data(), object, len);
    simdjson::dom::element root;
    if (scratch->parser.parse(scratch->padded.data(), len, false).get(root) != simdjson::SUCCESS)
        return 0;
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS) return 0;
    JsonParts parts;
    std::fill(parts.rank, parts.rank + kRoleCount, kNoRank);
    WalkObject(top, 1, &parts);
    simdjson::dom::element* time = Part(&parts, JsonRole::kTime);
    if (time == nullptr || !ReadTime(settings, *time, &hit->tm)) return 0;
    FillHit(&parts, line, hit);
    return hit->url != nullptr;
}

}  // namespace tw
