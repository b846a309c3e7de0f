// The process-wide output stream and the helpers every page writer uses.
// Nothing else in the program writes to stdout.
#pragma once

#include <cstdio>

namespace tw {

// The stream pages are written to: stdout unless a test has set another.
FILE* OutStream();
// Sets the stream (a test's open_memstream, say); null restores stdout.
void SetOutStream(FILE* stream);

// Writes text as it stands (markup of our own, or trusted HTML).
void OutText(const char* text);
// printf-style write of our own markup; never pass outside text as fmt.
void OutF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes text with &, <, >, " and ' escaped, for element text and attribute
// values alike. A null text writes nothing.
void OutHtml(const char* text);
// As OutHtml, for the first len bytes of text.
void OutHtmlLen(const char* text, size_t len);
void OutFlush();

// The kinds of target a link may be written to; anything else is written as
// escaped text without a link, so that no javascript: or data: address from a
// log line or a definition reaches an href.
enum class LinkScope {
    kSite,  // a scheme of http, https or ftp (any case), or a path of the site:
            // one '/' followed by neither '/' nor '\\'
    kWeb,   // http or https only: the search engines' home pages
};

// 1 when a link may be written to target under scope; 0 for null or empty
// and for any target holding a control character (C0 or DEL).
int IsSafeLinkTarget(const char* target, LinkScope scope = LinkScope::kSite);

// Writes <a href="target" target="_blank">text</a> with both escaped when
// IsSafeLinkTarget(target, scope), and text alone, escaped, otherwise.
void OutLink(const char* target, const char* text, LinkScope scope = LinkScope::kSite);

}  // namespace tw
