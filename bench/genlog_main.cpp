// Writes the benchmark's generated Combined Log Format file to stdout.
//   tw_genlog [--lines N] [--seed N]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clf_gen.h"

int main(int argc, char** argv) {
    uint64_t lines = 1000000;
    uint64_t seed = 1;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            lines = strtoull(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = strtoull(argv[++i], nullptr, 10);
        } else {
            fprintf(stderr, "usage: %s [--lines N] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    if (tw::GenerateClfLog(stdout, lines, seed) < 0 || fflush(stdout) != 0) {
        perror("tw_genlog");
        return 1;
    }
    return 0;
}
