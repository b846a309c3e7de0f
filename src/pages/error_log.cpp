// The error log: one whole line per refused request, appended in a single
// write.
#include "pages/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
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

    // Opened for reading too, to see how the log ends; a log this user may
    // only write to is still written.
    int fd = open(req->errorLog, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = open(req->errorLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;

    // A line cut short by a full disk must not swallow the start of this
    // one: when the log does not end in a line break, this line brings one.
    char line[kLogLineSize + 1];
    size_t len = 0;
    struct stat st;
    char lastByte = '\n';
    if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &lastByte, 1, st.st_size - 1) == 1 &&
        lastByte != '\n') {
        line[len++] = '\n';
    }
    FormatTextN(line + len, sizeof line - len, "[%s] ", stamp);
    len += strlen(line + len);
    // A typed user name may hold a line break; written raw it would forge a
    // second log line, so every control character becomes '?'.
    const char* text = message != nullptr ? message : "";
    const size_t textLen = strnlen(text, kLogMessageSize - 1);
    for (size_t i = 0; i < textLen && len < sizeof line - 2; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        line[len++] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    line[len++] = '\n';
    line[len] = '\0';

    // One write to a descriptor opened for appending keeps each line whole
    // even when several runs log at the same moment.
    ssize_t written = write(fd, line, len);
    (void)written;
    close(fd);
}

}  // namespace tw
