// Work shared out over a few threads by part number.
#pragma once

#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace tw {

// Runs work(0) to work(parts - 1), each but the first on a thread of its
// own (or here, when no thread is to be had), and waits for all of them.
template <typename Work>
void RunParts(int parts, const Work& work) {
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; p++) {
        try {
            helpers.emplace_back(work, p);
        } catch (const std::system_error&) {
            work(p);
        }
    }
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

// The first of count things that part p of parts takes; part p takes
// PartStart(count, p, parts) up to PartStart(count, p + 1, parts).
inline uint32_t PartStart(uint32_t count, int p, int parts) {
    return static_cast<uint32_t>(static_cast<uint64_t>(count) * static_cast<uint64_t>(p) /
                                 static_cast<uint64_t>(parts));
}

}  // namespace tw
