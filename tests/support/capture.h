// What the report writers write, caught from the process-wide output stream,
// and a count of a text in it; shared by the analysis tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/output.h"

namespace tw {
namespace {

// Collects what the report writers write.
class Capture {
   public:
    Capture() {
        stream_ = open_memstream(&data_, &size_);
        SetOutStream(stream_);
    }
    ~Capture() {
        SetOutStream(nullptr);
        if (stream_ != nullptr) fclose(stream_);
        free(data_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string Text() {
        fflush(stream_);
        return std::string(data_, size_);
    }

   private:
    FILE* stream_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// How many times what stands in text, overlapping runs included.
inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace
}  // namespace tw
