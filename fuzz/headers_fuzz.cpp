// Fuzzes the header readers. Byte 0 (bits 0-2 and 4) picks the header kind,
// whose prefix is put before the first input line: an untagged "#Fields:"
// list, a "#Fields:" list after an IIS or a WebSTAR 2.1 software line, a
// "!!LOG_FORMAT " list or a Netscape "format=" list; from 8 on, W3C extended
// lists of other software, with or without data lines after them. Bit 3
// turns on debug output. The rest of the input follows as further lines
// (more headers or data), parsed line by line, so that the built format
// string is walked over data as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "logsource/log_source.h"

static const char* const kPrefixes[] = {
    "#Fields: ",
    "#Software: Microsoft Internet Information Server\n#Fields: ",
    "#Software: Dolphin Speedstar\n#Fields: ",
    "#Software: WebSTAR/2.1\n#Fields: ",
    "!!LOG_FORMAT ",
    "format=",
    "",
    "#Software: Microsoft Internet Information Serv\n",
    "#Software: Acme Cache/3.1\n#Fields: ",
    "#Fields: date time c-ip cs-uri-stem sc-status\n",
    "#Fields: date\ttime c-ip cs-uri\n2000-10-10\t12:00:00\t10.0.0.1\t/x\n",
    "#Fields:   date   time   c-ip   cs-uri\n2000-10-10   12:00:00   10.0.0.1   /x\n#Fields: ",
    "#Software: Other\n#Date: 2000-10-10 00:00:00\n#Fields: ",
    "#Fields: date time cs-uri\n#Software: Microsoft Internet Information Services 10.0\n",
    "#Software: WebSTAR/2.1\n#Fields: date time cs-uri\n#Fields: ",
    "#Fields: DATE TIME URL\n#Fields: ",
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tw::LogSourceSettings settings = fuzz::InputSettings(0, 0, nullptr);
    tw::LogSource* source = tw::LogSourceCreate(&settings, (data[0] >> 3) & 1);
    std::string input = kPrefixes[(data[0] & 7) | ((data[0] >> 1) & 8)];
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::FeedLines(source, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    tw::LogSourceDestroy(source);
    return 0;
}
