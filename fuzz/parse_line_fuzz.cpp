// Fuzzes the line parser over every dialect. Input layout:
//   byte 0, low 4 bits: the format: 0 detected from the lines, 1-4 one of
//     the built-in strings given as the site's format, 5 the first line of
//     the input as the site's format, 6-9 a header line put before the data
//     (IIS and WebSTAR 2.1 software lines, a "!!LOG_FORMAT" line, a Netscape
//     "format=" line), 10-12 a W3C extended list of another software (no
//     software line, another software, the software line after the list),
//     13-15 detected;
//   byte 0, high 4 bits: date order (1-6) and, from 8 on, the GMT correction;
//   byte 1: bit 0 reads the data as a file through the block reader (else
//     line by line), bit 1 turns on debug output, bit 2 compresses the file
//     into two gzip members split at (high 4 bits)/16 of it, bit 3 (without
//     bit 2) puts a gzip header before the raw bytes, so that they are read
//     as a damaged deflate stream; bits 2 and 3 imply bit 0;
//   the rest: log lines.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "logsource/log_source.h"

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
    ("#Version: 1.0\n#Fields: date time x-edge-location sc-bytes c-ip cs-method cs(Host) "
     "cs-uri-stem sc-status cs(Referer) cs(User-Agent) cs-uri-query cs-bytes time-taken\n"),
    ("#Software: Acme Cache/3.1\n#Fields:  c-ip  c-dns  date  time  cs-method  cs-uri  sc-status  "
     "bytes  cs(Referer)  cs(User-Agent)\n"),
    ("#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query cs-username c-ip "
     "cs(User-Agent) sc-status\n#Software: Microsoft Internet Information Services 10.0\n"),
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
    int gzip = (data[1] >> 2) & 1;
    int rawDeflate = !gzip && ((data[1] >> 3) & 1);
    size_t split = data[1] >> 4;
    data += 2;
    size -= 2;

    std::string input;
    std::string format;
    const char* siteFormat = nullptr;
    if (mode >= 1 && mode <= 4) {
        siteFormat = kSiteFormats[mode - 1];
    } else if (mode == 5) {
        const void* nl = memchr(data, '\n', size);
        size_t len = nl ? static_cast<size_t>(static_cast<const uint8_t*>(nl) - data) : size;
        format.assign(reinterpret_cast<const char*>(data), len);
        siteFormat = format.c_str();
        size_t skip = nl ? len + 1 : len;
        data += skip;
        size -= skip;
    } else if (mode >= 6 && mode <= 12) {
        input = kHeaders[mode - 6];
    }
    input.append(reinterpret_cast<const char*>(data), size);
    if (gzip) {
        size_t at = input.size() * split / 16;
        input = fuzz::GzipMember(input.data(), at, 6) +
                fuzz::GzipMember(input.data() + at, input.size() - at, 6);
        asFile = 1;
    } else if (rawDeflate) {
        input.insert(0, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
        asFile = 1;
    }
    tw::LogSourceSettings settings = fuzz::InputSettings(dateOrder, fixGmt, siteFormat);
    tw::LogSource* source = tw::LogSourceCreate(&settings, debug);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
    if (asFile) {
        fuzz::ParseAsFile(source, bytes, input.size());
    } else {
        fuzz::FeedLines(source, bytes, input.size());
    }
    tw::LogSourceDestroy(source);
    return 0;
}
