// Fuzzes the line parser over every dialect. Input layout:
//   byte 0, low 4 bits: the format: 0 detected from the lines, 1-4 one of
//     the built-in strings given as the site's format, 5 the first line of
//     the input as the site's format, 6-9 a header line put before the data
//     (IIS and WebSTAR 2.1 software lines, a "!!LOG_FORMAT" line, a Netscape
//     "format=" line), 10-15 detected;
//   byte 0, high 4 bits: date order (1-6) and, from 8 on, the GMT correction;
//   byte 1: bit 0 reads the data as a file through the block reader (else
//     line by line), bit 1 turns on debug output;
//   the rest: log lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "didudaze/didudaze.h"
#include "fuzz_support.h"

static const char* const kSiteFormats[] = {"Shmw1qrcfa", "T4h?mw?uf?arc?", "Chw29v?m??cr??xefa",
                                           "T29khxc"};

static const char* const kHeaders[] = {
    ("#Software: Microsoft Internet Information Server 4.0\n"
     "#Fields: date time c-ip cs-username s-ip cs-uri-stem cs-uri-query sc-status sc-bytes "
     "cs(User-Agent) cs(Referer)\n"),
    "#Software: WebSTAR/2.1\n#Fields: DATE TIME RESULT HOSTNAME URL BYTES_SENT AGENT REFERER\n",
    "!!LOG_FORMAT DATE TIME RESULT HOSTNAME URL BYTES_SENT REFERER AGENT\n",
    ("format=%Ses->client.ip% - %Req->vars.auth-user% [%SYSDATE%] \"%Req->reqpb.clf-request%\" "
     "%Req->srvhdrs.clf-status% %Req->srvhdrs.content-length%\n"),
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int mode = data[0] & 15;
    int dateOrder = (data[0] >> 4) & 7;
    int fixGmt = data[0] >> 7;
    int asFile = data[1] & 1;
    int debug = (data[1] >> 1) & 1;
    data += 2;
    size -= 2;

    fuzz::ResetLogSource(dateOrder, fixGmt, debug);
    std::string input;
    if (mode >= 1 && mode <= 4) {
        tw::DidudAze_SetLogFormat(kSiteFormats[mode - 1], tw::kLevelForm);
    } else if (mode == 5) {
        const void* nl = memchr(data, '\n', size);
        size_t len = nl ? static_cast<size_t>(static_cast<const uint8_t*>(nl) - data) : size;
        std::string format(reinterpret_cast<const char*>(data), len);
        tw::DidudAze_SetLogFormat(format.c_str(), tw::kLevelForm);
        size_t skip = nl ? len + 1 : len;
        data += skip;
        size -= skip;
    } else if (mode >= 6 && mode <= 9) {
        input = kHeaders[mode - 6];
    }
    input.append(reinterpret_cast<const char*>(data), size);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
    if (asFile) {
        fuzz::ParseAsFile(bytes, input.size());
    } else {
        fuzz::FeedLines(bytes, input.size());
    }
    return 0;
}
