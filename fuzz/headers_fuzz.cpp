// Fuzzes the header readers. Byte 0 picks the header kind, whose prefix is
// put before the first input line: an untagged "#Fields:" list, a "#Fields:"
// list after an IIS or a WebSTAR 2.1 software line, a "!!LOG_FORMAT " list or
// a Netscape "format=" list. The rest of the input follows as further lines
// (more headers or data), parsed line by line, so that the built format
// string is walked over data as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "didudaze/didudaze.h"
#include "fuzz_support.h"

static const char* const kPrefixes[] = {
    "#Fields: ",
    "#Software: Microsoft Internet Information Server\n#Fields: ",
    "#Software: Dolphin Speedstar\n#Fields: ",
    "#Software: WebSTAR/2.1\n#Fields: ",
    "!!LOG_FORMAT ",
    "format=",
    "",
    "#Software: Microsoft Internet Information Serv\n",
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::ResetLogSource(0, 0, (data[0] >> 3) & 1);
    std::string input = kPrefixes[data[0] & 7];
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::FeedLines(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return 0;
}
