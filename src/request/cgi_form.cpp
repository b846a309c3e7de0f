// Reading the CGI variables and the POSTed form.
#include "request/cgi_form.h"

#include <cstdlib>
#include <cstring>

#include "common/text.h"

namespace tw {

// Turns what the server hands a CGI process into bounded, terminated text. Environment variables
// go into the fixed slots of env, while the POSTed body goes from a stream into one heap buffer
// and is then split into name and value entries. ContentLength gives the bound for ReadFormBody,
// whose received count is what the splitting should be given, since fewer bytes may arrive than
// were declared. Entries come out still URL-encoded, and a walk's only state is the caller's pos.
static void CopyVariable(char* slot, size_t size, const char* name);

void GetEnv(CgiEnvironment* env) {
    CopyVariable(env->CONTENT_LENGTH, sizeof env->CONTENT_LENGTH, "CONTENT_LENGTH");
    CopyVariable(env->QUERY_STRING, sizeof env->QUERY_STRING, "QUERY_STRING");
    CopyVariable(env->REMOTE_ADDR, sizeof env->REMOTE_ADDR, "REMOTE_ADDR");
    CopyVariable(env->REMOTE_HOST, sizeof env->REMOTE_HOST, "REMOTE_HOST");
    CopyVariable(env->REQUEST_METHOD, sizeof env->REQUEST_METHOD, "REQUEST_METHOD");
    CopyVariable(env->SCRIPT_NAME, sizeof env->SCRIPT_NAME, "SCRIPT_NAME");
    CopyVariable(env->SERVER_ADMIN, sizeof env->SERVER_ADMIN, "SERVER_ADMIN");
}

size_t ContentLength(const char* text) {
    if (text == nullptr) return 0;
    size_t value = 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '+') p++;
    for (; *p >= '0' && *p <= '9'; p++) {
        // The cap is tested after each digit, so value never exceeds kMaxBodySize before a
        // multiplication and a long run of digits cannot overflow it.
        value = value * 10 + static_cast<size_t>(*p - '0');
        // Past the cap the exact figure no longer matters.
        if (value > kMaxBodySize) return kMaxBodySize;
    }
    return value;
}

char* ReadFormBody(FILE* in, size_t length, size_t* received) {
    if (length > kMaxBodySize) length = kMaxBodySize;
    size_t capacity = 4096;
    if (capacity > length + 1) capacity = length + 1;
    char* buf = static_cast<char*>(malloc(capacity));
    if (buf == nullptr) return nullptr;
    size_t used = 0;
    while (used < length) {
        if (used + 1 >= capacity) {
            size_t grown = capacity * 2;
            // Keeps one byte for the terminator: a length of 10000 grows the buffer from 4096 to
            // 8192 to 10001.
            if (grown > length + 1) grown = length + 1;
            char* next = static_cast<char*>(realloc(buf, grown));
            // A failed realloc leaves the old block allocated, so buf is still ours to free.
            if (next == nullptr) {
                free(buf);
                return nullptr;
            }
            buf = next;
            capacity = grown;
        }
        size_t want = length - used;
        if (want > capacity - 1 - used) want = capacity - 1 - used;
        size_t got = fread(buf + used, 1, want, in);
        used += got;
        // A short read means end of input or an error; what came so far is kept.
        if (got < want) break;
    }
    buf[used] = '\0';
    if (received != nullptr) *received = used;
    return buf;
}

int ParseNextFormEntry(FormEntry* entry, const char* body, size_t length, size_t* pos) {
    // For "a=1&" (length 4) the calls leave 4, then 5 after the empty entry, then return 0.
    size_t i = *pos;
    // The entry after a final "&" exists (empty); past that there is none.
    if (i > length) return 0;
    size_t nameLen = 0;
    size_t valueLen = 0;
    bool inValue = false;
    for (; i < length; i++) {
        char c = body[i];
        if (!inValue) {
            if (c == '=') {
                inValue = true;
                continue;
            }
            // Surplus characters are dropped but still scanned, so the next field starts in the
            // right place.
            if (nameLen < kFormNameSize - 1) entry->name[nameLen++] = c;
        } else {
            // Only "&" is special here: "a=b=c" gives the value "b=c".
            if (c == '&') break;
            if (valueLen < kFormValueSize - 1) entry->value[valueLen++] = c;
        }
    }
    entry->name[nameLen] = '\0';
    entry->value[valueLen] = '\0';
    // A field ended by "&" leaves a next one; the end of the body does not,
    // except that a body of length 0 still yields its one empty entry.
    *pos = (i < length) ? i + 1 : length + 1;
    return 1;
}

int ParseFormEntries(FormEntry* entries, int capacity, const char* body, size_t length) {
    int count = 0;
    size_t pos = 0;
    while (count < capacity && ParseNextFormEntry(&entries[count], body, length, &pos)) count++;
    return count;
}

static void CopyVariable(char* slot, size_t size, const char* name) {
    const char* value = getenv(name);
    if (value != nullptr) CopyTextN(slot, size, value);
}

}  // namespace tw
