// The error log: one whole line per refused request, appended in a single
// write.
#include "pages/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "common/text.h"

namespace tw {

// Room for "[dd/Mon/yyyy:hh:mm:ss] ", the message and the line break.
constexpr size_t kLogLineSize = kLogMessageSize + 64;

void LogError(const ReportRequest* req, const char* message) {
    if (req == nullptr || req->errorLog[0] == '\0') return;

    time_t now = time(nullptr);
    struct tm local;
    char stamp[64];
    if (localtime_r(&now, &local) == nullptr ||
        strftime(stamp, sizeof stamp, "%d/%b/%Y:%H:%M:%S", &local) == 0) {
        stamp[0] = '\0';
    }

    char line[kLogLineSize];
    FormatText(line, "[%s] ", stamp);
    size_t len = strlen(line);
    // A typed user name may hold a line break; written raw it would forge a
    // second log line, so every control character becomes '?'.
    const char* text = message != nullptr ? message : "";
    for (size_t i = 0; text[i] != '\0' && i < kLogMessageSize - 1 && len < kLogLineSize - 2; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        line[len++] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    line[len++] = '\n';
    line[len] = '\0';

    // One write to a descriptor opened for appending keeps each line whole
    // even when several runs log at the same moment.
    int fd = open(req->errorLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    ssize_t written = write(fd, line, len);
    (void)written;
    close(fd);
}

}  // namespace tw
