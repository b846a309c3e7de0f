// Decoding speed of compressed logs: each file named on the command line is
// decoded whole through the log reader's decoder (for gzip with both
// inflaters, the fast one and zlib), and the decoded megabytes per second
// and the ratio of the two gzip inflaters are printed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "logsource/compressed_reading.h"
#include "logsource/decoder.h"

namespace {

// Times whole-file decoding and prints a row per decode. For each path, main probes the
// compression kind, then Decode opens the file afresh, drains it through a reading and hands back
// a Timing for Print. Gzip files go through zlib first and the fast inflater second, so the two
// rows can be compared; other kinds get one pass.
struct Timing {
    double seconds;
    long long bytes;
    int fault;
};

Timing Decode(const char* path, tw::Compression kind, tw::GzipInflater inflater) {
    // The -100 survives when the file or its reading cannot be opened, so Print shows zero bytes
    // and marks the row as a fault.
    Timing t = {0, 0, -100};
    int fd = open(path, O_RDONLY);
    if (fd < 0) return t;
    // The clock starts after open, so it covers setting up the reading, every Take and the close.
    auto start = std::chrono::steady_clock::now();
    tw::CompressedReading* reading = kind == tw::Compression::kGzip
                                         ? tw::CompressedReadingOpenGzip(fd, inflater)
                                         : tw::CompressedReadingOpen(kind, fd);
    if (reading == nullptr) return t;
    static unsigned char block[8192];
    size_t got;
    while ((got = tw::CompressedReadingTake(reading, block, sizeof block)) != 0)
        t.bytes += static_cast<long long>(got);
    // A zero from Take only ends the loop; the fault tells why, and has to be asked for before the
    // reading is closed.
    t.fault = tw::CompressedReadingFault(reading);
    tw::CompressedReadingClose(reading);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

void Print(const char* path, const char* how, const Timing& t) {
    // Megabytes are decimal and count decoded output: 250,000,000 bytes in 0.5 s print as 250.0 MB
    // and 500.0 MB/s.
    const double mb = static_cast<double>(t.bytes) / 1e6;
    printf("%-40s %-6s %8.1f MB out %7.3f s %8.1f MB/s%s\n", path, how, mb, t.seconds,
           t.seconds > 0 ? mb / t.seconds : 0.0, t.fault != 0 ? "  (fault)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: tw_bench_inflate FILE...\n");
        return 2;
    }
    printf("fast gzip inflater in this build: %s; nproc %ld\n",
           tw::HaveFastGzipInflater() ? "yes" : "no", sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 1; i < argc; i++) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            perror(argv[i]);
            continue;
        }
        tw::Compression kind = tw::CompressionOfFd(fd);
        close(fd);
        if (kind == tw::Compression::kNone) {
            printf("%-40s not compressed\n", argv[i]);
            continue;
        }
        if (kind != tw::Compression::kGzip) {
            // Decode ignores the inflater for kinds other than gzip, so kZlib here only fills the
            // parameter.
            Print(argv[i], tw::CompressionName(kind),
                  Decode(argv[i], kind, tw::GzipInflater::kZlib));
            continue;
        }
        Timing zlib = Decode(argv[i], kind, tw::GzipInflater::kZlib);
        Timing fast = Decode(argv[i], kind, tw::GzipInflater::kFast);
        Print(argv[i], "zlib", zlib);
        Print(argv[i], "fast", fast);
        // Above 1 the fast inflater won: 2.0 s against 0.8 s prints 2.50. A decode that never
        // started has zero seconds and must not be the divisor.
        if (fast.seconds > 0)
            printf("%-40s zlib/fast time %.2f\n", argv[i], zlib.seconds / fast.seconds);
    }
    return 0;
}
