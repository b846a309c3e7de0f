// A deterministic Combined Log Format generator for the benchmarks: the
// same seed and line count always give the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tw {

// Writes `lines` lines of Combined Log Format to `out`, starting on
// 1 December 2025 00:00:00 +0000 and moving 0 to 5 seconds per line.
// Returns the number of bytes written, or -1 when a write failed.
int64_t GenerateClfLog(FILE* out, uint64_t lines, uint64_t seed);

}  // namespace tw
