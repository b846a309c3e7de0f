// The output stream of the process.
#include "common/output.h"

#include <strings.h>

#include <cstdarg>
#include <cstring>

namespace tw {

// The one stream every writer writes through, process-wide by design; a
// test points it at a file of its own.
static FILE* mOut = nullptr;

FILE* OutStream() {
    return mOut != nullptr ? mOut : stdout;
}

void SetOutStream(FILE* stream) {
    mOut = stream;
}

void OutText(const char* text) {
    if (text != nullptr) fputs(text, OutStream());
}

void OutF(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(OutStream(), fmt, ap);
    va_end(ap);
}

void OutHtmlLen(const char* text, size_t len) {
    if (text == nullptr) return;
    FILE* out = OutStream();
    const char* run = text;
    const char* end = text + len;
    // Plain bytes gather in [run, p) and go out in one fwrite when an entity interrupts them. For
    // 5>3 that writes the 5, then the entity, and leaves the 3 to the write after the loop.
    for (const char* p = text; p < end; p++) {
        const char* entity = nullptr;
        switch (*p) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&#39;";
                break;
            default:
                break;
        }
        if (entity != nullptr) {
            if (p > run) fwrite(run, 1, static_cast<size_t>(p - run), out);
            fputs(entity, out);
            run = p + 1;
        }
    }
    if (end > run) fwrite(run, 1, static_cast<size_t>(end - run), out);
}

void OutHtml(const char* text) {
    if (text != nullptr) OutHtmlLen(text, strlen(text));
}

void OutFlush() {
    fflush(OutStream());
}

// Browsers drop tabs and line breaks from an address before they read it,
// so "/<TAB>/evil.example/" would leave the site: a target holding any
// control character is never a link.
static int HoldsControlCharacter(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; p++) {
        if (*p < 0x20 || *p == 0x7f) return 1;
    }
    return 0;
}

int IsSafeLinkTarget(const char* target, LinkScope scope) {
    if (target == nullptr || *target == '\0') return 0;
    if (HoldsControlCharacter(target)) return 0;
    if (strncasecmp(target, "http://", 7) == 0 || strncasecmp(target, "https://", 8) == 0) return 1;
    if (scope == LinkScope::kWeb) return 0;
    if (strncasecmp(target, "ftp://", 6) == 0) return 1;
    // Browsers read "//host" and "/\host" as another host, not a path here.
    return (target[0] == '/' && target[1] != '/' && target[1] != '\\') ? 1 : 0;
}

void OutLink(const char* target, const char* text, LinkScope scope) {
    // A refused target costs only the link; its text is still shown.
    if (!IsSafeLinkTarget(target, scope)) {
        OutHtml(text);
        return;
    }
    OutText("<a href=\"");
    OutHtml(target);
    OutText("\" target=\"_blank\">");
    OutHtml(text);
    OutText("</a>");
}

}  // namespace tw
