// Whole files written and read back by the tests, in binary so that the
// bytes stay as the test gave them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace tw {

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace tw
