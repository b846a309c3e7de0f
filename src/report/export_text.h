// Outside text written into the data reports: JSON string bodies and CSV
// fields, each as UTF-8 that a strict reader accepts whatever the log held.
#pragma once

#include <cstddef>

namespace tw {

// The length of the well-formed UTF-8 sequence at text (1 to 4), or 0 when
// the bytes there are not one; then *bad is the length of the longest
// prefix that could have begun one (at least 1), which is what a single
// U+FFFD stands for (the Unicode "maximal subpart" practice, as Python's
// errors="replace" decodes). text[0] must not be NUL.
size_t Utf8SequenceAt(const unsigned char* text, size_t* bad);

// Writes text as the body of a JSON string, without the quotes: '"', '\\'
// and the control characters escaped, every byte that is not well-formed
// UTF-8 as U+FFFD, the rest as it stands. A null text writes nothing.
void OutJsonText(const char* text);
// Writes text quoted as a JSON string, or null for a null text.
void OutJsonString(const char* text);

// Writes text as one CSV field (RFC 4180): in double quotes, with each
// quote doubled, when it holds a comma, a quote, CR or LF; a text that
// begins with '=', '+', '-', '@' or a tab first gets an apostrophe, so that
// a spreadsheet never takes it for a formula. Bytes that are not UTF-8
// become U+FFFD, as in JSON. A null text writes an empty field.
void OutCsvField(const char* text);

}  // namespace tw
