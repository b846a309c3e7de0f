// Benchmark of the find-pattern matcher: generated URLs matched against a
// few patterns by the matcher of the program and by the recursive matcher
// it replaced (the reference kept with the tests), side by side, in one
// thread. Prints seconds per pattern for each and their ratio. The
// reference can take minutes on a group pattern, so it stops after a time
// budget and its figure for all URLs is extrapolated (and says so).
//
//   tw_bench_pattern [--urls N] [--length N] [--budget SECONDS] [--seed N]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "classify/pattern.h"
#include "pattern_reference.h"

namespace {

double Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Options {
    size_t urls = 100000;
    size_t length = 235;
    double budget = 10.0;
    unsigned long long seed = 1;
};

struct Timing {
    double seconds;
    size_t done;     // URLs matched before the budget ran out
    size_t matches;  // URLs the pattern matched
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (strcmp(argv[i], "--urls") == 0) {
            options->urls = strtoull(value, nullptr, 10);
        } else if (strcmp(argv[i], "--length") == 0) {
            options->length = strtoull(value, nullptr, 10);
        } else if (strcmp(argv[i], "--budget") == 0) {
            options->budget = strtod(value, nullptr);
        } else if (strcmp(argv[i], "--seed") == 0) {
            options->seed = strtoull(value, nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options->urls > 0 && options->length > 1;
}

// URLs of the given length shaped as "/a/a/a..." with a few letters
// changed at random, so that the group patterns find a place to try at
// every other character; none ends in 'b', so the review's pattern matches
// none of them and every split is tried. A quarter are under /docs/, for
// the plain pattern to find.
std::vector<std::string> PlantUrls(const Options& options) {
    static const char kChanges[] = "xyz.";
    unsigned long long state = options.seed;
    auto next = [&state](size_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>((state >> 33) % below);
    };
    std::vector<std::string> urls(options.urls);
    for (size_t n = 0; n < urls.size(); n++) {
        std::string& url = urls[n];
        url.resize(options.length);
        for (size_t i = 0; i < options.length; i++) url[i] = i % 2 == 0 ? '/' : 'a';
        for (int k = 0; k < 4; k++) url[1 + 2 * next((options.length - 1) / 2)] = kChanges[next(4)];
        if (n % 4 == 0 && options.length > 6) url.replace(1, 5, "docs/");
        if (url.back() == 'b') url.back() = 'a';
    }
    return urls;
}

template <typename Matcher>
Timing TimeMatcher(Matcher match, const std::string& pattern, const std::vector<std::string>& urls,
                   double budget) {
    Timing timing{0, 0, 0};
    double t0 = Now();
    for (const std::string& url : urls) {
        if (match(pattern.c_str(), url.c_str()) == 0) timing.matches++;
        timing.done++;
        if (budget > 0 && Now() - t0 > budget) break;
    }
    timing.seconds = Now() - t0;
    return timing;
}

// The two matchers over one pattern; the lines of the figures.
void ComparePattern(const char* label, const std::string& pattern,
                    const std::vector<std::string>& urls, double budget) {
    Timing fresh = TimeMatcher(tw::WildcardMatch, pattern, urls, 0);
    Timing old = TimeMatcher(tw::ReferenceWildcardMatch, pattern, urls, budget);
    // The new matcher's count over the URLs the reference reached.
    size_t freshMatches = 0;
    for (size_t i = 0; i < old.done; i++) {
        if (tw::WildcardMatch(pattern.c_str(), urls[i].c_str()) == 0) freshMatches++;
    }
    double oldAll = old.seconds * static_cast<double>(urls.size()) / static_cast<double>(old.done);
    printf("%s (%zu characters)\n", label, pattern.size());
    printf("  new matcher:       %10.3f s for %zu URLs, %zu matched\n", fresh.seconds, urls.size(),
           fresh.matches);
    if (old.done == urls.size()) {
        printf("  reference matcher: %10.3f s for %zu URLs, %zu matched\n", old.seconds, old.done,
               old.matches);
    } else {
        printf(
            "  reference matcher: %10.3f s for the first %zu URLs, %zu matched; "
            "%.1f s for all, extrapolated\n",
            old.seconds, old.done, old.matches, oldAll);
    }
    printf("  agree on the first %zu URLs: %s\n", old.done,
           freshMatches == old.matches ? "yes" : "NO");
    printf("  reference / new:   %10.1f\n", fresh.seconds > 0 ? oldAll / fresh.seconds : 0.0);
}

std::string Repeat(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; i++) text += unit;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: tw_bench_pattern [--urls N] [--length N] [--budget SECONDS] [--seed N]\n");
        return 2;
    }
    std::vector<std::string> urls = PlantUrls(options);
    printf(
        "%zu URLs of %zu characters, one thread, %ld cores online, reference budget %.0f s "
        "per pattern\n",
        urls.size(), options.length, sysconf(_SC_NPROCESSORS_ONLN), options.budget);
    ComparePattern("review pattern: \"/(*a|*a)\" x 30 then \"b\"", Repeat("/(*a|*a)", 30) + "b",
                   urls, options.budget);
    ComparePattern("group pattern: \"/\" then \"(*a|*[xy]?)\" x 18 then \"b\"",
                   "/" + Repeat("(*a|*[xy]?)", 18) + "b", urls, options.budget);
    ComparePattern("plain pattern: \"/docs/*\"", "/docs/*", urls, options.budget);
    return 0;
}
