// Outside text written into a page that declares UTF-8: HTML-escaped as
// OutHtml escapes it, with every byte that is not part of well-formed UTF-8
// written as U+FFFD, so that a log's Latin-1 or broken bytes can never make
// the page's text invalid.
#pragma once

#include <cstddef>

#include "common/output.h"

namespace tw {

// The length of the well-formed UTF-8 sequence at text (1 to 4 bytes, RFC
// 3629: no overlong forms, no surrogates, nothing above U+10FFFF), or 0 when
// the bytes there do not begin one. end bounds the read.
size_t Utf8SequenceLength(const unsigned char* text, const unsigned char* end);

// The number of bytes that one U+FFFD stands for at text, where no
// well-formed sequence begins: the maximal subpart of a sequence (the lead
// and those of its continuation bytes that were still possible), at least 1.
size_t Utf8InvalidLength(const unsigned char* text, const unsigned char* end);

// Writes the first len bytes of text, or text up to its terminator,
// HTML-escaped with each invalid subpart as the bytes EF BF BD. A null text
// writes nothing.
void OutHtmlUtf8Len(const char* text, size_t len);
void OutHtmlUtf8(const char* text);

// As OutLink, with both the address and the text written by OutHtmlUtf8;
// rel="noopener" keeps the opened page from reaching back into the report.
void OutLinkUtf8(const char* target, const char* text, LinkScope scope = LinkScope::kSite);

}  // namespace tw
