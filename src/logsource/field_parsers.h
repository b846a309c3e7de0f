// The date and time field parsers of the log dialects and the number
// readers of the log fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "logsource/settings.h"

namespace tw {

// Field parsers: each reads one zero-terminated field of at most 243
// characters and writes only the calendar fields it recognises; a field
// that does not have its shape leaves *t as it was.
// Epoch seconds; a value outside the epoch window of the settings is tried
// 2082844800 seconds the other way (a 1904-based count), and kept when that
// fits.
void ParseEpoch(const ReaderSettings* settings, const char* text, struct tm* t);
// The count of epoch seconds that ParseEpoch takes value for: value itself
// within the settings' window, else its 1904-based twin when that fits.
int32_t PlausibleEpoch(const ReaderSettings* settings, int32_t value);
// "dd/Mon/yyyy:hh:mm:ss", the time optional.
void ParseDateTime1(const char* text, struct tm* t);
// The same over the len characters of text, which the caller has measured.
void ParseDateTime1Len(const char* text, size_t len, struct tm* t);
// The offset from UTC that ends a "dd/Mon/yyyy:hh:mm:ss +hhmm" stamp of len
// characters: 1 with its seconds east in *seconds ("-0500" is -18000), 0
// when the stamp does not end in a space, a sign and four digits of an
// offset (hours to 23, minutes to 59).
int ReadStampOffset(const char* text, size_t len, int32_t* seconds);
// Three numbers in the date order (see GuessDateBestEffort).
void ParseDate2(DateOrder order, const char* text, struct tm* t);
// Year, month, day.
void ParseDate3(const char* text, struct tm* t);
// A date as ParseDate2, then "hh:mm:ss".
void ParseDateTime4(DateOrder order, const char* text, struct tm* t);
// "Wdy, dd Mon yyyy", or a numeric date as ParseDate2; may write a
// terminator into text.
void ParseDate5(DateOrder order, char* text, struct tm* t);
// "hh:mm[:ss]".
void ParseTime9(const char* text, struct tm* t);
// Up to three numbers, each followed by one separator; numbers above 1899
// lose 1900. Missing numbers are 0.
void ParseDateOrTimeTriplet(const char* text, int32_t* triplet);
// Day, month and year of a triplet in the date order dateFormat, except
// that a first number of 90 and more reads year first, and a third
// one of 90 and more reads month first (under the orders other than DMY
// and MDY).
void GuessDateBestEffort(DateOrder dateFormat, struct tm* t, const int32_t* triplet);
// Day, month and year from n in the date order `order`.
void AssignByOrder(struct tm* t, DateOrder order, const int32_t* n);
// Years since 1900 of a year written with two or four digits: 39-138 stay,
// 0-38 are 2000-2038, 1900-2038 lose 1900, anything else stays.
int TmYearFromYear(int year);

// Reads a run of digits at p (stopping at end) into *value, wrapping in 32
// bits; returns where the digits stop.
const char* ReadDigits(const char* p, const char* end, int32_t* value);
// strtol in base 10 on a 64-bit long: blanks and a sign allowed, reading
// stops at the first other character, saturation at the range of long,
// 0 without digits.
int64_t ReadLong64(const char* text);
// A response size: ReadLong64, a negative value 0, a value beyond 32 bits
// held at 4294967295, so that a bad field never wraps into the totals.
uint32_t ReadByteCount(const char* text);
// An HTTP status: ReadLong64, 0 (no status) when it does not fit 32 bits.
int32_t ReadStatus(const char* text);
// strtoul on a 32-bit unsigned long: blanks and a sign allowed, a negative
// value negated in 32 bits, a value beyond 32 bits gives 4294967295.
uint32_t ReadUlong32(const char* text);

}  // namespace tw
