// Bounded texts: every copy into a fixed-size field and every formatted text
// goes through these helpers, so that no field is ever written past its end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace tw {

// Copies src into dst[0..size), cutting it to size - 1 characters; dst is
// always terminated. A null src gives an empty text. Returns 1 when the text
// was cut, 0 when it fitted. size 0 writes nothing and returns 1.
int CopyTextN(char* dst, size_t size, const char* src);

// As CopyTextN, but copies at most len characters of src (src need not be
// terminated within len).
int CopyTextLen(char* dst, size_t size, const char* src, size_t len);

template <size_t N>
inline int CopyText(char (&dst)[N], const char* src) {
    return CopyTextN(dst, N, src);
}

// Appends src to the terminated text in dst, cutting at size - 1 characters.
// Returns 1 when the result was cut.
int AppendTextN(char* dst, size_t size, const char* src);

template <size_t N>
inline int AppendText(char (&dst)[N], const char* src) {
    return AppendTextN(dst, N, src);
}

// vsnprintf into dst; the result is always terminated. Returns 1 when the
// formatted text did not fit and was cut, 0 otherwise.
int FormatTextN(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int FormatTextV(char* dst, size_t size, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

template <size_t N>
inline int FormatText(char (&dst)[N], const char* fmt, ...) __attribute__((format(printf, 2, 3)));

template <size_t N>
inline int FormatText(char (&dst)[N], const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int cut = FormatTextV(dst, N, fmt, ap);
    va_end(ap);
    return cut;
}

// A text accumulator over a caller's buffer: a chain of appends is checked
// once at the end through `cut`.
struct TextBuf {
    char* data;
    size_t size;
    size_t len;
    int cut;
};

template <size_t N>
inline TextBuf MakeTextBuf(char (&dst)[N]) {
    dst[0] = '\0';
    return TextBuf{dst, N, 0, 0};
}
void TextBufAppend(TextBuf* buf, const char* src);
void TextBufPrintf(TextBuf* buf, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Reads the leading decimal integer of text: optional blanks, an optional
// sign, then digits; stops at the first other character. No digits give 0.
// A value beyond the range of int32_t saturates at INT32_MAX or INT32_MIN.
int32_t LeadingInt(const char* text);

// Compares two texts without regard to ASCII case; null counts as empty.
int EqualNoCase(const char* a, const char* b);

// Decodes a URL-encoded text in place: "+" is a blank, "%" and two hex
// digits the byte they spell, "%%" one "%"; any other "%" stays. The result
// is never longer than the input.
void decode(char* text);

}  // namespace tw
