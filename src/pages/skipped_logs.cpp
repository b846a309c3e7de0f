// Naming the logs a run passed over: without it an unreadable log directory
// reads as one without logs, and the administrator looks in the wrong place.
#include "pages/skipped_logs.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "logsource/log_file.h"
#include "pages/error_log.h"

namespace tw {

int ReportSkippedLogs(const ReportRequest* req, const CgiEnvironment* env, const SkippedLog* list) {
    int count = 0;
    for (const SkippedLog* s = list; s != nullptr; s = s->next) {
        count++;
        char message[kPathSize + 128];
        FormatTextN(message, sizeof message, "cannot read %s: %s", s->path, LogSkipReason(s->err));
        LogError(req, message);
        if (env == nullptr || !env->commandLine) continue;
        // A file name may hold any byte but '/' and NUL; a line break in one
        // would forge a second line.
        for (char* p = message; *p != '\0'; p++) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c == 0x7f) *p = '?';
        }
        fprintf(stderr, "tallywhirl: %s\n", message);
    }
    return count;
}

void ReportSummaryNotWritten(const ReportRequest* req, const CgiEnvironment* env, const char* path,
                             int err) {
    if (err == 0) return;
    char message[kLogMessageSize];
    FormatText(message, "cannot write the summary file %s: %s", path, strerror(err));
    LogError(req, message);
    if (env != nullptr && env->commandLine) fprintf(stderr, "tallywhirl: %s\n", message);
}

void ReportSkippedLongLines(const ReportRequest* req, const CgiEnvironment* env, int64_t count) {
    if (count == 0) return;
    char message[128];
    FormatTextN(message, sizeof message, "skipped %" PRId64 " line%s longer than %zu characters",
                count, count == 1 ? "" : "s", kMaxLogLineLen);
    LogError(req, message);
    if (env != nullptr && env->commandLine) fprintf(stderr, "tallywhirl: %s\n", message);
}

void ReportCountryDbUnread(const ReportRequest* req, const CgiEnvironment* env, const char* path,
                           const char* reason) {
    char message[kLogMessageSize];
    FormatText(message, "cannot read the country database %s: %s", path, reason);
    LogError(req, message);
    if (env == nullptr || !env->commandLine) return;
    for (char* p = message; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f) *p = '?';
    }
    fprintf(stderr, "tallywhirl: %s\n", message);
}

}  // namespace tw
