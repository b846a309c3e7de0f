// Benchmark of the log source's main pass: reads a log through the block
// reader and parses every line into a hit record, in one thread, and prints
// lines/s and MB/s. Without a file argument it first writes a generated
// Combined Log Format file of 1,000,000 lines.
//
//   tw_bench_parse [--runs N] [--lines N] [--seed N] [--keep] [FILE]
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef TW_COUNT_ALLOCATIONS
#include "alloc_count.h"
#endif
#include "clf_gen.h"
#include "logsource/log_source.h"

namespace {

#ifdef TW_COUNT_ALLOCATIONS
uint64_t Allocations() {
    return tw::AllocationCount();
}
#else
uint64_t Allocations() {
    return 0;
}  // not counted in this build
#endif

double Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct PassResult {
    double seconds;
    uint64_t lines;
    uint64_t hits;
    uint64_t bytes;
    uint64_t allocations;
    uint64_t checksum;  // keeps the parse from being optimised away
};

// The figures of a pass that has just read its last line, and the log closed.
void FinishPass(tw::LogSource* source, PassResult* r, double t0, uint64_t allocBefore) {
    r->seconds = Now() - t0;
    r->allocations = Allocations() - allocBefore;
    tw::SuperLong total = tw::LogSourceGetTotalLogBytesRead(source);
    r->bytes = static_cast<uint64_t>(tw::SuperLongToDouble(total.high, total.low));
    tw::LogSourceDestroy(source);
}

// A log source of the pass's own, with the default settings.
tw::LogSource* NewSource() {
    tw::LogSourceSettings settings{};
    return tw::LogSourceCreate(&settings, 0);
}

// Only the block reader: the floor under which parsing cannot go.
PassResult ReadPass(const char* path) {
    PassResult r{};
    tw::LogSource* source = NewSource();
    if (!tw::LogSourceOpenLog(source, path)) {
        tw::LogSourceDestroy(source);
        return r;
    }
    uint64_t allocBefore = Allocations();
    double t0 = Now();
    int len;
    while ((len = tw::LogSourceReadLogLine(source)) != 0) {
        r.lines++;
        r.checksum += static_cast<unsigned char>(tw::LogSourceLineBuf(source)[len - 1]);
    }
    FinishPass(source, &r, t0, allocBefore);
    return r;
}

// Reading and parsing into hit records, as the analysis does.
PassResult ParsePass(const char* path) {
    PassResult r{};
    tw::LogSource* source = NewSource();
    if (!tw::LogSourceOpenLog(source, path)) {
        tw::LogSourceDestroy(source);
        return r;
    }
    tw::HitRecord hit;
    uint64_t allocBefore = Allocations();
    double t0 = Now();
    while (tw::LogSourceParseNextLine(source, &hit)) {
        r.hits++;
        r.checksum += static_cast<uint32_t>(hit.time) + static_cast<uint32_t>(hit.status) +
                      hit.bytes + static_cast<unsigned char>(hit.url[0]);
    }
    FinishPass(source, &r, t0, allocBefore);
    return r;
}

// Writes one JSON string value, escaping what JSON requires.
void WriteJsonText(FILE* out, const char* text) {
    fputc('"', out);
    for (const char* p = text != nullptr ? text : "-"; *p != '\0'; p++) {
        if (*p == '"' || *p == '\\') fputc('\\', out);
        fputc(*p, out);
    }
    fputc('"', out);
}

// Writes the hits of the log at path as nginx-style JSON lines to jsonPath,
// so that both forms are read for the same hits. 0 when a file fails.
int WriteJsonLinesLog(const char* path, const char* jsonPath) {
    tw::LogSource* source = NewSource();
    FILE* out = fopen(jsonPath, "w");
    if (out == nullptr || !tw::LogSourceOpenLog(source, path)) {
        if (out != nullptr) fclose(out);
        tw::LogSourceDestroy(source);
        return 0;
    }
    tw::HitRecord hit;
    while (tw::LogSourceParseNextLine(source, &hit)) {
        fprintf(out, "{\"remote_addr\":");
        WriteJsonText(out, hit.host);
        fprintf(out, ",\"ts\":%ld,\"request_uri\":", static_cast<long>(hit.time));
        WriteJsonText(out, hit.url);
        fprintf(out, ",\"status\":%d,\"body_bytes_sent\":%u,\"http_referer\":",
                static_cast<int>(hit.status), hit.bytes);
        WriteJsonText(out, hit.referrer);
        fprintf(out, ",\"http_user_agent\":");
        WriteJsonText(out, hit.agent);
        fprintf(out, "}\n");
    }
    tw::LogSourceDestroy(source);
    return fclose(out) == 0;
}

void Print(const char* name, const PassResult& r, uint64_t lines) {
    double s = r.seconds > 0 ? r.seconds : 1e-9;
    printf("%-6s %8.3f s  %12.0f lines/s  %8.1f MB/s  hits %" PRIu64 "  allocations %" PRIu64 "\n",
           name, r.seconds, static_cast<double>(lines) / s, static_cast<double>(r.bytes) / 1e6 / s,
           r.hits, r.allocations);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    uint64_t lines = 1000000;
    uint64_t seed = 1;
    int runs = 3;
    int keep = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            lines = strtoull(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = strtoull(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = atoi(argv[++i]);
            if (runs < 1) runs = 1;
        } else if (strcmp(argv[i], "--keep") == 0) {
            keep = 1;
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "usage: %s [--runs N] [--lines N] [--seed N] [--keep] [FILE]\n",
                    argv[0]);
            return 2;
        } else {
            path = argv[i];
        }
    }
    setenv("TZ", "UTC", 1);

    char generated[] = "/tmp/tw_bench_XXXXXX";
    if (path == nullptr) {
        int fd = mkstemp(generated);
        FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (out == nullptr) {
            perror("tw_bench_parse: temporary file");
            return 1;
        }
        double t0 = Now();
        int64_t written = tw::GenerateClfLog(out, lines, seed);
        if (fclose(out) != 0 || written < 0) {
            perror("tw_bench_parse: writing the generated log");
            unlink(generated);
            return 1;
        }
        printf("generated %" PRIu64 " lines, %" PRId64 " bytes in %.2f s: %s\n", lines, written,
               Now() - t0, generated);
        path = generated;
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        perror(path);
        return 1;
    }
    printf("file %s, %.1f MB\n", path, static_cast<double>(st.st_size) / 1e6);

    // The first read warms the page cache, so that every timed run reads
    // from memory and measures the parser rather than the disk.
    PassResult best_read = ReadPass(path);
    PassResult best_parse{};
    for (int i = 0; i < runs; i++) {
        PassResult r = ReadPass(path);
        if (i == 0 || r.seconds < best_read.seconds) best_read = r;
    }
    for (int i = 0; i < runs; i++) {
        PassResult r = ParsePass(path);
        if (i == 0 || r.seconds < best_parse.seconds) best_parse = r;
    }
    // The same hits as JSON lines, read by the JSON-lines parser.
    char jsonPath[] = "/tmp/tw_bench_json_XXXXXX";
    int jsonFd = mkstemp(jsonPath);
    PassResult best_json{};
    if (jsonFd >= 0 && (close(jsonFd), WriteJsonLinesLog(path, jsonPath))) {
        ReadPass(jsonPath);
        for (int i = 0; i < runs; i++) {
            PassResult r = ParsePass(jsonPath);
            if (i == 0 || r.seconds < best_json.seconds) best_json = r;
        }
    }
    if (jsonFd >= 0 && !keep) unlink(jsonPath);
    if (jsonFd >= 0 && keep) printf("kept the JSON-lines log: %s\n", jsonPath);
    printf("best of %d runs\n", runs);
    Print("read", best_read, best_read.lines);
    Print("parse", best_parse, best_read.lines);
    Print("json", best_json, best_json.hits);
    if (best_json.seconds > 0 && best_parse.seconds > 0)
        printf("json lines read at %.2f of the Combined hits/s\n",
               (static_cast<double>(best_json.hits) / best_json.seconds) /
                   (static_cast<double>(best_parse.hits) / best_parse.seconds));
    printf("checksum %" PRIu64 "\n", best_parse.checksum);
    if (path == generated && !keep) unlink(generated);
    return best_parse.hits == 0 ? 1 : 0;
}
