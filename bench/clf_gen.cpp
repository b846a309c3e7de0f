// Deterministic Combined Log Format lines: pools of hosts, URLs, referrers
// and agents picked by a xorshift generator, so that the benchmark input
// looks like a site's traffic without depending on anything outside the
// project.
#include "clf_gen.h"

#include <cinttypes>
#include <ctime>

namespace tw {

// Writes synthetic log lines from one shared generator state. GenerateClfLog seeds mState, draws a
// pool of host addresses, then builds the lines from further draws, while WriteUrl turns a number
// into a URL without drawing. Adding, removing or reordering a draw therefore changes the output
// that follows, and two calls must not overlap.
static constexpr int kHostCount = 4000;
static constexpr int kUrlCount = 20000;

static const char* const kDirs[] = {"",         "news/", "images/", "docs/",    "products/",
                                    "support/", "blog/", "about/",  "cgi-bin/", "downloads/"};
static const char* const kStems[] = {"index", "logo",   "chess", "review",  "faq",    "contact",
                                     "price", "manual", "photo", "archive", "search", "item"};
static const char* const kTypes[] = {".html", ".gif", ".jpg", ".png", ".css", ".js", ".pdf", "/"};
static const char* const kAgents[] = {
    "Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
    "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15",
    "Googlebot/2.1 (+http://www.google.com/bot.html)",
    "Lynx/2.8.9rel.1 libwww-FM/2.14",
    "-"};
static const char* const kSearchWords[] = {"mac",   "reviews", "legal",    "chess", "opening",
                                           "price", "manual",  "download", "free",  "news"};
static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <typename T, size_t N>
static constexpr uint32_t CountOf(T (&)[N]) {
    return static_cast<uint32_t>(N);
}

static uint64_t mState;

// A zero state would stay zero through the shifts and the multiplication, so GenerateClfLog
// replaces it before the first draw.
static uint64_t NextRandom() {
    // xorshift64*: fast, and identical on every platform.
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return mState * 2685821657736338717ULL;
}

// Returns 0 to n - 1, so n must not be 0. The shift keeps the top 31 bits, which this kind of
// generator mixes better than its lowest ones.
static uint32_t Pick(uint32_t n) {
    return static_cast<uint32_t>((NextRandom() >> 33) % n);
}

// A skewed pick: low indexes are far more common, as on a real site.
static uint32_t PickSkewed(uint32_t n) {
    uint32_t a = Pick(n);
    uint32_t b = Pick(n);
    return a < b ? a : b;
}

// Different ids give different URLs, as directory, stem and serial together encode the id: 1234
// has directory 4, stem 3 and serial 10, and 1234 / 7 = 176 picks type 0, giving
// /products/review10.html.
static void WriteUrl(FILE* out, uint32_t id) {
    uint32_t dir = id % CountOf(kDirs);
    uint32_t stem = (id / CountOf(kDirs)) % CountOf(kStems);
    uint32_t type = (id / 7) % CountOf(kTypes);
    uint32_t serial = id / (CountOf(kDirs) * CountOf(kStems));
    if (id == 0) {
        fputs("/", out);
    } else if (kTypes[type][0] == '/') {
        fprintf(out, "/%s%s%" PRIu32 "/", kDirs[dir], kStems[stem], serial);
    } else {
        fprintf(out, "/%s%s%" PRIu32 "%s", kDirs[dir], kStems[stem], serial, kTypes[type]);
    }
}

int64_t GenerateClfLog(FILE* out, uint64_t lines, uint64_t seed) {
    mState = seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL;
    if (mState == 0) mState = 1;
    uint32_t hosts[kHostCount];
    // The pool has a fixed size and `lines` affects no draw, so a short run equals the start of a
    // longer one with the same seed.
    for (int i = 0; i < kHostCount; i++) hosts[i] = static_cast<uint32_t>(NextRandom() >> 32);

    time_t now = 1764547200;  // 2025-12-01 00:00:00 UTC
    int64_t start = ftell(out);
    for (uint64_t n = 0; n < lines; n++) {
        struct tm t;
        gmtime_r(&now, &t);
        uint32_t host = hosts[PickSkewed(kHostCount)];
        uint32_t url = PickSkewed(kUrlCount);
        uint32_t roll = Pick(100);
        // The limits are cumulative percentages: a roll of 91 gives 304, 92 gives 404, and only 99
        // gives 500.
        int status = roll < 85 ? 200 : roll < 92 ? 304 : roll < 97 ? 404 : roll < 99 ? 302 : 500;
        // A 304 carries no body, so it logs 0 and skips the draw; the others get 200 to 60199.
        uint32_t bytes = status == 304 ? 0 : 200 + Pick(60000);

        fprintf(out,
                "%" PRIu32 ".%" PRIu32 ".%" PRIu32 ".%" PRIu32
                " - %s [%02d/%s/%04d:%02d:%02d:%02d +0000] \"GET ",
                host >> 24, (host >> 16) & 255, (host >> 8) & 255, host & 255,
                Pick(50) == 0 ? "member" : "-", t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
        WriteUrl(out, url);
        fprintf(out, " HTTP/1.1\" %d %" PRIu32 " \"", status, bytes);

        uint32_t kind = Pick(10);
        if (kind < 4) {
            fputs("-", out);
        } else if (kind < 7) {
            fputs("http://www.example.com", out);
            WriteUrl(out, PickSkewed(kUrlCount));
        } else {
            fprintf(out, "http://www.google.com/search?q=%s+%s&hl=en",
                    kSearchWords[Pick(CountOf(kSearchWords))],
                    kSearchWords[Pick(CountOf(kSearchWords))]);
        }
        fprintf(out, "\" \"%s\"\n", kAgents[PickSkewed(CountOf(kAgents))]);
        // Output is buffered, so an error can surface lines later or only at the final flush,
        // which the callers check themselves.
        if (ferror(out)) return -1;
        now += Pick(6);
    }
    int64_t end = ftell(out);
    // ftell fails on a pipe; the result is then 0, which keeps -1 for write errors alone.
    return (start >= 0 && end >= 0) ? end - start : 0;
}

}  // namespace tw
