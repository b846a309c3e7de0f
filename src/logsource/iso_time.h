// The ISO 8601 stamps of today's servers and balancers.
#pragma once

#include <cstddef>
#include <ctime>

namespace tw {

// Reads "yyyy-mm-ddThh:mm:ss" (a space may stand for the 'T') at the start
// of the len characters of text into *t, as written: a fraction, a 'Z' or
// an offset after it are ignored, as the offset of a Combined stamp is.
// 1 when the stamp has that shape, 0 with *t unchanged otherwise.
int ParseIsoDateTime(const char* text, size_t len, struct tm* t);

}  // namespace tw
