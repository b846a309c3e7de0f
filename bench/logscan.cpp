// Reads log files the way the analysis does and prints, per file or per
// folder of files, the lines read, the data lines among them, the hits the
// parser returned, the first and last hit time, and the dialect found.
//
//   tw_logscan [--dateformat ORDER] [--misses] PATH...
// A folder's files (recursively, in name order) are summed into one row.
// --misses also prints every data line that gave no hit, to stderr.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "logsource/log_source.h"

namespace {

struct ScanTotals {
    uint64_t files = 0;
    uint64_t lines = 0;
    uint64_t dataLines = 0;
    uint64_t hits = 0;
    int32_t first = 0;  // earliest hit time; 0 = none yet
    int32_t last = 0;   // latest hit time
    int dialect = -1;   // of the last file; -2 when the files differ
};

// A line the parser hands to the header readers or skips as a comment.
bool IsHeaderLine(const char* line) {
    return line[0] == '\0' || line[0] == ';' || line[0] == '#' ||
           (line[0] == '!' && line[1] == '!') || strncmp(line, "format=", 7) == 0;
}

int mShowMisses = 0;

// Feeds the file line by line, as the parser reads it, and prints the data
// lines that give no hit.
void PrintMisses(tw::LogSource* source, const char* path) {
    tw::LogSourceResetFormatState(source);
    if (!tw::LogSourceOpenLog(source, path)) return;
    static char line[tw::kLineSize];
    int len;
    tw::HitRecord hit;
    while ((len = tw::LogSourceReadLogLine(source)) != 0) {
        memcpy(line, tw::LogSourceLineBuf(source), static_cast<size_t>(len));
        if (tw::LogSourceFeedLine(source, line, static_cast<size_t>(len), &hit)) continue;
        if (IsHeaderLine(line)) continue;
        fprintf(stderr, "%s: no hit: %.*s\n", path, len, line);
    }
    tw::LogSourceCloseLog(source);
}

void ScanFile(tw::LogSource* source, const char* path, ScanTotals* totals) {
    // Pass 1: the lines as the block reader delivers them.
    tw::LogSourceResetFormatState(source);
    if (!tw::LogSourceOpenLog(source, path)) {
        fprintf(stderr, "tw_logscan: cannot open %s\n", path);
        return;
    }
    while (tw::LogSourceReadLogLine(source) != 0) {
        totals->lines++;
        if (!IsHeaderLine(tw::LogSourceLineBuf(source))) totals->dataLines++;
    }
    // Pass 2: the hits.
    tw::LogSourceResetFormatState(source);
    tw::LogSourceOpenLog(source, path);
    tw::HitRecord hit;
    while (tw::LogSourceParseNextLine(source, &hit)) {
        totals->hits++;
        if (totals->first == 0 || hit.time < totals->first) totals->first = hit.time;
        if (totals->last == 0 || hit.time > totals->last) totals->last = hit.time;
    }
    tw::LogSourceCloseLog(source);
    if (mShowMisses) PrintMisses(source, path);
    int dialect = static_cast<int>(tw::LogSourceCurLogFormat(source));
    if (totals->dialect == -1) {
        totals->dialect = dialect;
    } else if (totals->dialect != dialect) {
        totals->dialect = -2;
    }
    totals->files++;
}

void CollectFiles(const std::string& path, std::vector<std::string>* out) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        out->push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (struct dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) CollectFiles(path + "/" + name, out);
}

void FormatTime(int32_t value, char (&text)[32]) {
    if (value == 0) {
        snprintf(text, sizeof text, "-");
        return;
    }
    time_t t = value;
    struct tm parts;
    localtime_r(&t, &parts);
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* dateFormat = nullptr;
    for (; first < argc; first++) {
        if (strcmp(argv[first], "--dateformat") == 0 && first + 1 < argc) {
            dateFormat = argv[++first];
        } else if (strcmp(argv[first], "--misses") == 0) {
            mShowMisses = 1;
        } else {
            break;
        }
    }
    if (first >= argc) {
        fprintf(stderr, "usage: %s [--dateformat ORDER] [--misses] PATH...\n", argv[0]);
        return 2;
    }
    tw::LogSourceSettings settings{};
    if (dateFormat != nullptr) tw::SetDateOrder(&settings, dateFormat, tw::kLevelForm);
    tw::LogSource* source = tw::LogSourceCreate(&settings, 0);

    printf("%-48s %6s %9s %9s %9s  %-19s  %-19s  %s\n", "log", "files", "lines", "data", "hits",
           "first", "last", "dialect");
    for (int i = first; i < argc; i++) {
        std::vector<std::string> files;
        CollectFiles(argv[i], &files);
        ScanTotals totals;
        for (const std::string& f : files) ScanFile(source, f.c_str(), &totals);
        char firstText[32];
        char lastText[32];
        FormatTime(totals.first, firstText);
        FormatTime(totals.last, lastText);
        char dialect[16];
        if (totals.dialect == -2) {
            snprintf(dialect, sizeof dialect, "mixed");
        } else {
            snprintf(dialect, sizeof dialect, "%d", totals.dialect < 0 ? 0 : totals.dialect);
        }
        printf("%-48s %6" PRIu64 " %9" PRIu64 " %9" PRIu64 " %9" PRIu64 "  %-19s  %-19s  %s\n",
               argv[i], totals.files, totals.lines, totals.dataLines, totals.hits, firstText,
               lastText, dialect);
    }
    return 0;
}
