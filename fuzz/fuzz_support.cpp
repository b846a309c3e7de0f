// Shared set-up of the fuzz targets.
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "logsource/log_source.h"
#include "logsource/settings.h"

namespace fuzz {

// Prepares log sources for fuzzing and checks what they return. InitOnce fixes the process-wide
// time zone and output stream, and InputSettings turns small input values into settings. FeedLines
// passes lines straight to the parser while ParseAsFile sends the same kind of bytes through the
// file reader; both hand every hit to CheckHit, which aborts on a broken rule so that the fuzzer
// records a crash.
static const char* const kOrders[] = {"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"};

void InitOnce() {
    // A POSIX rule needs no zone files and still has summer time, so the
    // local-time memo meets both offsets and the gaps between them.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    FILE* sink = fopen("/dev/null", "w");
    if (sink != nullptr) tw::SetOutStream(sink);
}

tw::LogSourceSettings InputSettings(int dateOrder, int fixGmt, const char* siteFormat) {
    tw::LogSourceSettings settings{};
    // Orders count from 1, so 3 picks "MDY"; a value outside 1 to 6 leaves the order unset.
    if (dateOrder >= 1 && dateOrder <= 6) {
        tw::SetDateOrder(&settings, kOrders[dateOrder - 1], tw::kLevelForm);
    }
    tw::SetFixGmt(&settings, fixGmt ? "1" : "0", tw::kLevelForm);
    if (siteFormat != nullptr) tw::SetSiteLogFormat(&settings, siteFormat, tw::kLevelForm);
    return settings;
}

// A null text passes, as does one of 243 characters; 244 aborts.
static void CheckText(const char* text) {
    if (text != nullptr && strlen(text) > 243) abort();
}

// A hit must carry a real URL, not null or "-", and a time other than 0 and -1.
void CheckHit(const tw::HitRecord& hit) {
    if (hit.url == nullptr || strcmp(hit.url, "-") == 0) abort();
    if (hit.time == 0 || hit.time == -1) abort();
    CheckText(hit.host);
    CheckText(hit.url);
    CheckText(hit.referrer);
    CheckText(hit.agent);
    CheckText(hit.realm);
    CheckText(hit.user);
}

void FeedLines(tw::LogSource* source, const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    tw::HitRecord hit;
    while (p < end) {
        const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        // The line is bounded by its length, not by a terminator. For "a\n\nb" the lengths fed are
        // 1, 0 and 1, the last one without a newline.
        size_t len = nl ? static_cast<size_t>(nl - p) : static_cast<size_t>(end - p);
        if (tw::LogSourceFeedLine(source, p, len, &hit)) CheckHit(hit);
        p += len + 1;
    }
}

bool ParseAsFile(tw::LogSource* source, const uint8_t* data, size_t size) {
    int fd = memfd_create("tw_fuzz_log", 0);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take only part of the data, so the loop resumes at done; empty input skips it and
    // leaves an empty file.
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    char path[64];
    // Opening this path gives a new file description at offset 0, so the writes above need no
    // rewind, but fd must still be open for the path to resolve.
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (tw::LogSourceOpenLog(source, path)) {
        tw::HitRecord hit;
        int guard = 0;
        while (tw::LogSourceParseNextLine(source, &hit)) {
            CheckHit(hit);
            // More hits than bytes means the reader is not advancing.
            if (++guard > static_cast<int>(size) + 1) abort();
        }
        tw::LogSourceCloseLog(source);
    }
    close(fd);
    // True says the bytes reached the memory file, even when the log did not open.
    return true;
}

std::string GzipMember(const void* data, size_t size, int level) {
    z_stream z;
    // Zeroed allocator fields make zlib use its own allocation functions.
    memset(&z, 0, sizeof z);
    // Adding 16 to the window bits of 15 asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    // The bound leaves room for the gzip header and trailer besides the data.
    std::string out(deflateBound(&z, size) + 32, '\0');
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    // Anything short of a finished stream becomes an empty string, the same result as a failed
    // deflateInit2.
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

}  // namespace fuzz
