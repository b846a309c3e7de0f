// Fuzzes the date reading of whole log files and the handing out of the
// listed files: the input (after byte 0, which picks the date order in its
// low 3 bits and debug output in bit 3) is written twice into a scratch
// folder, as a plain log and gzip-compressed, and the log source is opened
// on both and reads them. Plain logs are dated by a forward and a backward
// pass with seeks, compressed ones forward, by the listing or by their
// reading; both must find the same dates.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/request.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "logsource/decoder.h"
#include "logsource/log_dir.h"
#include "logsource/log_list.h"
#include "logsource/log_list_after_reading.h"
#include "logsource/log_source.h"

static char mDir[64];

// How far back from its end a plain log's last date is looked for, as
// logsource/log_dates.cpp reads it.
static constexpr size_t kDateWindow = 2000;

// A header line ('#' or "!!") after a line of data and before the plain
// log's last window changes the dialect where only a forward reading sees
// it: the compressed log's reading then dates its end in the new dialect,
// the plain log's windows in the old one, and the two may differ.
static bool HeaderBeforeLastWindow(const uint8_t* data, size_t size) {
    bool seenData = false;
    for (size_t start = 0; start < size;) {
        const uint8_t* end = static_cast<const uint8_t*>(memchr(data + start, '\n', size - start));
        size_t next = end == nullptr ? size : static_cast<size_t>(end - data) + 1;
        bool header = data[start] == '#' ||
                      (data[start] == '!' && start + 1 < size && data[start + 1] == '!');
        if (header && seenData && start + kDateWindow < size) return true;
        if (!header && next - start > 1) seenData = true;
        start = next;
    }
    return false;
}

static bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = fwrite(data, 1, size, out) == size;
    return fclose(out) == 0 && ok;
}

static const tw::LogSummaryItem* Find(const tw::LogSource* source, const std::string& path) {
    for (const tw::LogSummaryItem* i = tw::LogSourceLogList(source); i != nullptr; i = i->next) {
        if (path == i->path) return i;
    }
    return nullptr;
}

// The scratch folder holds only what the run wrote: the two logs and the
// summary (or its temporary file).
static void RemoveScratch() {
    DIR* dir = opendir(mDir);
    if (dir == nullptr) return;
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        unlink((std::string(mDir) + "/" + e->d_name).c_str());
    }
    closedir(dir);
    rmdir(mDir);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitOnce();
    tw::CopyText(mDir, "/tmp/tw_fuzz_dates_XXXXXX");
    if (mkdtemp(mDir) == nullptr) abort();
    atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int dateOrder = data[0] & 7;
    int debug = (data[0] >> 3) & 1;
    data++;
    size--;
    std::string dir = mDir;
    std::string plain = dir + "/a.log";
    std::string packed = dir + "/b.log";
    std::string gz = fuzz::GzipMember(data, size, 1);
    if (!WriteFile(plain, data, size) || !WriteFile(packed, gz.data(), gz.size())) return 0;
    // Without the summary both files are read for their dates every time.
    unlink((dir + "/s_log.TWS").c_str());

    tw::ReportRequest req;
    memset(&req, 0, sizeof req);
    req.logSource = fuzz::InputSettings(dateOrder, 0, nullptr);
    tw::FormatText(req.logs, "%s/*.log", mDir);
    req.debug = debug;
    tw::LogSource* source = tw::LogSourceCreate(&req.logSource, debug);
    tw::LogSourceInit(source, &req, INT32_MIN, INT32_MAX);
    const tw::LogSummaryItem* a = Find(source, plain);
    const tw::LogSummaryItem* b = Find(source, packed);
    if (a == nullptr) abort();  // a file that exists is always listed
    tw::HitRecord hit;
    while (tw::LogSourceNextLogFile(source)) {
        while (tw::LogSourceParseNextLine(source, &hit)) fuzz::CheckHit(hit);
    }
    tw::LogSourceNextLogFileDone(source);
    const char* summaryPath = nullptr;
    tw::LogSourceFinishReading(source, &summaryPath);
    // A log the reading was to date and could not stays without a summary
    // entry; its listed dates are then not the whole story.
    if (b != nullptr && (b->status & tw::LOG_ITEM_DATED_BY_READING)) b = nullptr;
    for (const tw::LogSummaryItem* i : {a, b}) {
        if (i == nullptr) continue;  // taken for a copy of the other
        if ((i->firstTime == 0) != (i->lastTime == 0)) abort();
        if (i->firstTime == -1 || i->lastTime == -1) abort();
    }
    // Seeking windows and a forward pass read the same lines by the same
    // rules, so they must agree on both dates. An input that is itself
    // compressed is read decompressed as the plain log, while its packed
    // twin decompresses to the input's own bytes: they hold other lines.
    bool inputIsPacked = tw::CompressionOfHead(data, size) != tw::Compression::kNone;
    if (b != nullptr && !inputIsPacked && !HeaderBeforeLastWindow(data, size) &&
        (a->firstTime != b->firstTime || a->lastTime != b->lastTime)) {
        abort();
    }
    tw::LogSourceUninit(source);
    tw::LogSourceDestroy(source);
    return 0;
}
