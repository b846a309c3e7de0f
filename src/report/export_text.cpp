// The escaping of outside text for the JSON and CSV reports, written in
// chunks so that a long text costs a few writes and no allocation.
#include "report/export_text.h"

#include <cstring>

#include "common/output.h"

namespace tw {

// U+FFFD in UTF-8.
static const char kReplacement[] = "\xEF\xBF\xBD";
static constexpr size_t kChunkSize = 256;

// Bytes collected for one OutText call; flushed before it could overflow.
struct Chunk {
    char text[kChunkSize];
    size_t len;
};

static void Put(Chunk* chunk, const char* bytes, size_t len);
static void Flush(Chunk* chunk);
static void PutJsonControl(Chunk* chunk, unsigned char c);
static void PutUtf8(Chunk* chunk, const unsigned char* p, size_t* at, int csv);
static int NeedsCsvQuotes(const char* text);

size_t Utf8SequenceAt(const unsigned char* text, size_t* bad) {
    const unsigned char c = text[0];
    *bad = 1;
    if (c < 0x80) return 1;
    size_t len;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) low = 0xA0;   // overlong forms
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) low = 0x90;   // overlong forms
        if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte has a narrowed range; the terminating NUL
    // fails every test, so a cut sequence ends the walk.
    for (size_t i = 1; i < len; i++) {
        const unsigned char b = text[i];
        const bool fits = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) {
            *bad = i;
            return 0;
        }
    }
    return len;
}

void OutJsonText(const char* text) {
    if (text == nullptr) return;
    Chunk chunk;
    chunk.len = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; p[at] != '\0';) {
        const unsigned char c = p[at];
        if (c == '"' || c == '\\') {
            const char pair[2] = {'\\', static_cast<char>(c)};
            Put(&chunk, pair, 2);
            at++;
        } else if (c < 0x20) {
            PutJsonControl(&chunk, c);
            at++;
        } else {
            PutUtf8(&chunk, p, &at, 0);
        }
    }
    Flush(&chunk);
}

void OutJsonString(const char* text) {
    if (text == nullptr) {
        OutText("null");
        return;
    }
    OutText("\"");
    OutJsonText(text);
    OutText("\"");
}

void OutCsvField(const char* text) {
    if (text == nullptr) return;
    const int quoted = NeedsCsvQuotes(text);
    Chunk chunk;
    chunk.len = 0;
    if (quoted) Put(&chunk, "\"", 1);
    if (strchr("=+-@\t", text[0]) != nullptr && text[0] != '\0') Put(&chunk, "'", 1);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; p[at] != '\0';) PutUtf8(&chunk, p, &at, 1);
    if (quoted) Put(&chunk, "\"", 1);
    Flush(&chunk);
}

static void Put(Chunk* chunk, const char* bytes, size_t len) {
    if (chunk->len + len >= kChunkSize) Flush(chunk);
    memcpy(chunk->text + chunk->len, bytes, len);
    chunk->len += len;
}

static void Flush(Chunk* chunk) {
    if (chunk->len == 0) return;
    chunk->text[chunk->len] = '\0';
    OutText(chunk->text);
    chunk->len = 0;
}

// The short escapes JSON has, and \u00XX for the other control bytes.
static void PutJsonControl(Chunk* chunk, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    const char* shortForm = nullptr;
    switch (c) {
        case '\b':
            shortForm = "\\b";
            break;
        case '\f':
            shortForm = "\\f";
            break;
        case '\n':
            shortForm = "\\n";
            break;
        case '\r':
            shortForm = "\\r";
            break;
        case '\t':
            shortForm = "\\t";
            break;
        default:
            break;
    }
    if (shortForm != nullptr) {
        Put(chunk, shortForm, 2);
        return;
    }
    const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
    Put(chunk, escape, sizeof escape);
}

// The character at p + *at as it stands when it is well-formed UTF-8, else
// U+FFFD for its bad bytes; a CSV field doubles its quotes on the way.
// *at moves past what was written.
static void PutUtf8(Chunk* chunk, const unsigned char* p, size_t* at, int csv) {
    size_t bad = 1;
    const size_t len = Utf8SequenceAt(p + *at, &bad);
    if (len == 0) {
        Put(chunk, kReplacement, sizeof kReplacement - 1);
        *at += bad;
        return;
    }
    if (csv && p[*at] == '"') Put(chunk, "\"", 1);
    Put(chunk, reinterpret_cast<const char*>(p + *at), len);
    *at += len;
}

static int NeedsCsvQuotes(const char* text) {
    return strpbrk(text, ",\"\r\n") != nullptr;
}

}  // namespace tw
