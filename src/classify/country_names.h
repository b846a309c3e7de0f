// Country names by their two-letter codes.
#pragma once

namespace tw {

// The English short name of an ISO 3166-1 alpha-2 code in capitals ("DE":
// "Germany"); null for any other text, a lower-case code among them.
const char* CountryNameOfCode(const char* code);

}  // namespace tw
