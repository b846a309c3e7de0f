// Bounded texts: every copy into a fixed-size field and every formatted text
// goes through these helpers, so that no field is ever written past its end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first byte of [p, end) that is a or b, or end when there is none.
// Bytes from lo (at most p) to end must be readable: a short tail is read
// as the last 16 bytes before end when lo leaves room, so that the scans of
// a line's many short fields need no byte loop. Nothing at or after end is
// read.
inline const char* FindEitherByte(const char* lo, const char* p, const char* end, char a, char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
    if (p < end && end - lo >= 16) {
        const char* last = end - 16;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        unsigned m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        m >>= static_cast<unsigned>(p - last);
        return m != 0 ? p + __builtin_ctz(m) : end;
    }
#else
    (void)lo;
#endif
    for (; p < end; p++) {
        if (*p == a || *p == b) return p;
    }
    return end;
}

// Compares two texts without regard to ASCII case; null counts as empty.
int EqualNoCase(const char* a, const char* b);

// Decodes a URL-encoded text in place: "+" is a blank, "%" and two hex
// digits the byte they spell, "%%" one "%"; any other "%" stays. The result
// is never longer than the input.
void decode(char* text);

}  // namespace tw
