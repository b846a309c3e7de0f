// Fuzzes the decoders of compressed logs: the input, behind the magic of
// the form that byte 0 picks (or as it is, when it has a magic of its
// own), is decoded whole from a memory file. Both gzip inflaters must say
// alike whether the data was sound and give the same bytes (of damaged
// data, the same bytes as far as both got), the decoded count must match
// what was handed out, and the kept tail must be the end of it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "logsource/compressed_reading.h"
#include "logsource/decoder.h"

static const char* const kMagics[] = {"\x1f\x8b",
                                      "\xfd"
                                      "7zXZ\0",
                                      "\x28\xb5\x2f\xfd", "BZh9"};
static const size_t kMagicLens[] = {2, 6, 4, 4};

static int MemoryFile(const std::string& bytes) {
    int fd = memfd_create("tw_fuzz_packed", 0);
    if (fd < 0) return -1;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Every decoded byte of the file; *fault the reading's fault. Checks the
// tail against the end of what came out.
static std::string DecodeAll(const std::string& bytes, tw::Compression kind,
                             tw::GzipInflater inflater, int* fault) {
    std::string out;
    *fault = -100;
    int fd = MemoryFile(bytes);
    if (fd < 0) return out;
    tw::CompressedReading* reading = kind == tw::Compression::kGzip
                                         ? tw::CompressedReadingOpenGzip(fd, inflater)
                                         : tw::CompressedReadingOpen(kind, fd);
    if (reading == nullptr) return out;
    unsigned char block[8192];
    size_t got;
    while ((got = tw::CompressedReadingTake(reading, block, sizeof block)) != 0) {
        out.append(reinterpret_cast<char*>(block), got);
        if (out.size() > (size_t{64} << 20)) break;  // a bomb: enough seen
    }
    *fault = tw::CompressedReadingFault(reading);
    if (got == 0 && tw::CompressedReadingDecoded(reading) != static_cast<int64_t>(out.size()))
        abort();
    static unsigned char tail[1 << 16];
    int fromStart = 0;
    size_t len = tw::CompressedReadingTail(reading, tail, sizeof tail, &fromStart);
    if (got == 0 && (len > out.size() || memcmp(tail, out.data() + out.size() - len, len) != 0))
        abort();
    if (got == 0 && fromStart != (len == out.size())) abort();
    tw::CompressedReadingClose(reading);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tw::Compression kind =
        tw::CompressionOfHead(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (kind == tw::Compression::kNone) {
        int pick = data[0] & 3;
        bytes.insert(0, kMagics[pick], kMagicLens[pick]);
        kind = tw::CompressionOfHead(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size());
        if (kind == tw::Compression::kNone) abort();  // a magic of our own is known
    }
    int fault = 0;
    std::string first = DecodeAll(bytes, kind, tw::GzipInflater::kFast, &fault);
    if (kind != tw::Compression::kGzip || first.size() > (size_t{64} << 20)) return 0;
    int zlibFault = 0;
    std::string second = DecodeAll(bytes, kind, tw::GzipInflater::kZlib, &zlibFault);
    if (second.size() > (size_t{64} << 20)) return 0;
    if ((fault != 0) != (zlibFault != 0)) abort();
    // Sound data decodes alike. Damaged data decodes alike up to where the
    // slower of the two to notice the fault stops: the inflaters look ahead
    // by different amounts, so one may hand out a few bytes more before it.
    if (fault == 0 && first != second) abort();
    const std::string& shorter = first.size() < second.size() ? first : second;
    const std::string& longer = first.size() < second.size() ? second : first;
    if (longer.compare(0, shorter.size(), shorter) != 0) abort();
    return 0;
}
