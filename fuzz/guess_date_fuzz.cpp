// Fuzzes the date guessing: byte 0 picks the date order (1-6 in its low 3
// bits, anything else the default); the rest are lines, each guessed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "logsource/log_source.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tw::LogSourceSettings settings = fuzz::InputSettings(data[0] & 7, 0, nullptr);
    tw::LogSource* source = tw::LogSourceCreate(&settings, 0);
    const char* p = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    while (p < end) {
        const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        size_t len = nl ? static_cast<size_t>(nl - p) : static_cast<size_t>(end - p);
        int32_t once = tw::LogSourceGuessLineTime(source, p, len);
        // The guess keeps no state between lines: the same line guesses alike.
        if (tw::LogSourceGuessLineTime(source, p, len) != once) abort();
        p += len + 1;
    }
    tw::LogSourceDestroy(source);
    return 0;
}
