// The error line of a run from a shell: the page's heading and what caused
// it, on standard error, so that a cron job can tell a failed report even
// when the page itself is redirected into report.html.
#include "pages/shell_error.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "pages/error_texts.h"

namespace tw {

// Process-wide: a check deep in the request flow (the date reading, say)
// knows the cause, and the error page that ends the process writes it;
// ShellErrorReset clears it.
static char mCause[kErrorCauseSize];

static void AppendPrintable(TextBuf* buf, const char* text);

void ShellErrorReset() {
    mCause[0] = '\0';
}

const char* ErrorHeading(int number) {
    const ErrorEntry* entry = FindErrorEntry(number);
    return entry != nullptr ? entry->heading : "";
}

void ErrorCauseOf(char* dst, size_t size, int number, const ReportRequest* req) {
    if (size == 0) return;
    dst[0] = '\0';
    if (req == nullptr) return;
    switch (number) {
        case 2:
        case 4:
        case 5:
            if (req->username[0] == '\0')
                CopyTextN(dst, size, "no username given");
            else
                FormatTextN(dst, size, "username=%s", req->username);
            break;
        case 7:
            FormatTextN(dst, size, "start %s is after end %s", req->dateStart, req->dateEnd);
            break;
        case 9:
            CopyTextN(dst, size, req->configFile);
            break;
        case 10:
            CopyTextN(dst, size, req->userPasswords);
            break;
        case 11:
            if (req->accessLog[0] != '\0')
                FormatTextN(dst, size, "logs=%s and accesslog=%s match no file", req->logs,
                            req->accessLog);
            else
                FormatTextN(dst, size, "logs=%s matches no file", req->logs);
            break;
        default:
            break;
    }
}

void SetErrorCause(const char* cause) {
    CopyText(mCause, cause);
}

void FormatErrorLine(char* dst, size_t size, int number, const char* heading, const char* cause) {
    if (size < 2) {
        if (size == 1) dst[0] = '\0';
        return;
    }
    // The line break is kept out of the accumulator so that a cut line
    // still ends in one.
    TextBuf buf{dst, size - 1, 0, 0};
    dst[0] = '\0';
    TextBufPrintf(&buf, "tallywhirl: error %d", number);
    if (heading != nullptr && heading[0] != '\0') {
        TextBufAppend(&buf, ": ");
        AppendPrintable(&buf, heading);
    }
    if (cause != nullptr && cause[0] != '\0') {
        TextBufAppend(&buf, " (");
        AppendPrintable(&buf, cause);
        TextBufAppend(&buf, ")");
    }
    const size_t len = strlen(dst);
    dst[len] = '\n';
    dst[len + 1] = '\0';
}

void ErrorLineCause(char* dst, size_t size, int number, const ReportRequest* req) {
    if (mCause[0] != '\0')
        CopyTextN(dst, size, mCause);
    else
        ErrorCauseOf(dst, size, number, req);
}

void WriteErrorPageLine(int number, const ReportRequest* req) {
    char cause[kErrorCauseSize];
    ErrorLineCause(cause, sizeof cause, number, req);
    WriteErrorLine(number, ErrorHeading(number), cause);
}

void WriteErrorLine(int number, const char* heading, const char* cause) {
    char line[kErrorLineSize];
    FormatErrorLine(line, sizeof line, number, heading, cause);
    // One write, so that the line of one run is never split by another's.
    fputs(line, stderr);
    fflush(stderr);
}

// A typed name or a date item may hold a line break or an escape sequence;
// on a terminal or in a mail from cron each becomes a visible '?'.
static void AppendPrintable(TextBuf* buf, const char* text) {
    char piece[kErrorCauseSize];
    size_t n = 0;
    for (const char* p = text; *p != '\0' && n + 1 < sizeof piece; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        piece[n++] = (c < 0x20 || c == 0x7f) ? '?' : *p;
    }
    piece[n] = '\0';
    TextBufAppend(buf, piece);
}

}  // namespace tw
