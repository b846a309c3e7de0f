// Bounded copies and formatting of fixed-size texts.
#include "common/text.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace tw {

// Copies, appends and formats text within given buffer sizes, and parses integers and URL
// encoding. The appending calls find the end of the present text and hand the room left to
// CopyTextN or FormatTextV, whose return of 1 reports a cut. A TextBuf gathers those reports in
// cut, which no append clears, so one check after a chain is enough.
static int HexValue(char c);

int CopyTextN(char* dst, size_t size, const char* src) {
    if (size == 0) return 1;
    if (src == nullptr) {
        dst[0] = '\0';
        return 0;
    }
    // Looks at no more than size bytes, so a longer src need not be terminated.
    size_t len = strnlen(src, size);
    if (len >= size) {
        memmove(dst, src, size - 1);
        dst[size - 1] = '\0';
        return 1;
    }
    memmove(dst, src, len + 1);
    return 0;
}

int CopyTextLen(char* dst, size_t size, const char* src, size_t len) {
    if (size == 0) return 1;
    if (src == nullptr) len = 0;
    int cut = 0;
    if (len >= size) {
        len = size - 1;
        cut = 1;
    }
    if (len > 0) memmove(dst, src, len);
    dst[len] = '\0';
    return cut;
}

int AppendTextN(char* dst, size_t size, const char* src) {
    size_t used = strnlen(dst, size);
    // No terminator within size: dst is left as it is and reported as cut.
    if (used >= size) return 1;
    return CopyTextN(dst + used, size - used, src);
}

int FormatTextV(char* dst, size_t size, const char* fmt, va_list ap) {
    if (size == 0) return 1;
    int n = vsnprintf(dst, size, fmt, ap);
    if (n < 0) {
        dst[0] = '\0';
        return 1;
    }
    return static_cast<size_t>(n) >= size ? 1 : 0;
}

int FormatTextN(char* dst, size_t size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int cut = FormatTextV(dst, size, fmt, ap);
    va_end(ap);
    return cut;
}

void TextBufAppend(TextBuf* buf, const char* src) {
    // The last byte belongs to the terminator. An empty src loses nothing in a full buffer, so it
    // leaves cut alone.
    if (buf->len + 1 >= buf->size) {
        if (src != nullptr && *src != '\0') buf->cut = 1;
        return;
    }
    if (CopyTextN(buf->data + buf->len, buf->size - buf->len, src)) buf->cut = 1;
    buf->len += strlen(buf->data + buf->len);
}

void TextBufPrintf(TextBuf* buf, const char* fmt, ...) {
    if (buf->len + 1 >= buf->size) {
        buf->cut = 1;
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    if (FormatTextV(buf->data + buf->len, buf->size - buf->len, fmt, ap)) buf->cut = 1;
    va_end(ap);
    // Measures what was really stored, since vsnprintf returns the uncut length.
    buf->len += strlen(buf->data + buf->len);
}

int32_t LeadingInt(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Past 2147483648 further digits are skipped without being added. The value thus never
        // exceeds 21474836489, which fits int64_t yet still trips the clamps below.
        if (value <= static_cast<int64_t>(INT32_MAX) + 1) value = value * 10 + (*p - '0');
        p++;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int EqualNoCase(const char* a, const char* b) {
    return strcasecmp(a ? a : "", b ? b : "") == 0 ? 1 : 0;
}

void decode(char* text) {
    if (text == nullptr) return;
    const char* in = text;
    char* out = text;
    // Each step reads one to three bytes and writes one, so out never overtakes in. A text ending
    // in %4 stays as it is: the terminator is no hex digit, and the test reads nothing beyond it.
    while (*in != '\0') {
        if (*in == '+') {
            *out++ = ' ';
            in++;
        } else if (*in == '%' && in[1] == '%') {
            *out++ = '%';
            in += 2;
        } else if (*in == '%' && HexValue(in[1]) >= 0 && HexValue(in[2]) >= 0) {
            *out++ = static_cast<char>(HexValue(in[1]) * 16 + HexValue(in[2]));
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace tw
