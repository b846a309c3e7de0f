// The remote debugging page: the configuration file streamed to the page,
// escaped, with every password value masked.
#include "pages/remote_debug.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/output.h"
#include "pages/product.h"

namespace tw {

static const char kMask[] = "********";

static void WriteConfigLines(FILE* file);

void RemoteDebug(const ReportRequest* req, const CgiEnvironment* env) {
    (void)env;
    OutText("<html>\n");
    OutText("<head>\n");
    OutF("<title>%s %s: Remote Debugging</title>\n", kProduct, kVersion);
    OutText("</head>\n\n\n\n\n");
    OutText("<body>\n");
    if (req->remoteDebugEnabled == 0) {
        OutText("Remote debugging not enabled.<p>\n");
        return;
    }
    OutText("Configuration filename=");
    OutHtml(req->configFile);
    OutText("<p>\n");
    FILE* file = fopen(req->configFile, "rb");
    if (file == nullptr) {
        OutText("Error! Could not open the configuration file!<p>\n");
        return;
    }
    OutText("File opened successfully; data follows immediately:<p>\n\n");
    WriteConfigLines(file);
    fclose(file);
    OutText("\nEnd of file.\n");
    OutText("</body>\n</html>\n");
}

// Names compared for masking: blanks around them do not count, nor the
// comment marks before a line's key, so that a commented-out account line
// or a mistyped key still hides its password.
static int IsMaskName(const char* name, size_t len, const char* want, int lineKey) {
    size_t start = 0;
    while (start < len && (name[start] == ' ' || name[start] == '\t' ||
                           (lineKey && (name[start] == '#' || name[start] == ';')))) {
        start++;
    }
    while (len > start && (name[len - 1] == ' ' || name[len - 1] == '\t')) len--;
    size_t wantLen = strlen(want);
    return len - start == wantLen && strncasecmp(name + start, want, wantLen) == 0;
}

// Streams the configuration file to the page, escaped, byte for byte except
// that password values become eight asterisks: the value of a line whose
// key is password, and the value of every password item of an account line
// (items end at ';'). Works on blocks, so a line of any length is masked.
static void WriteConfigLines(FILE* file) {
    enum State {
        kKey,        // before the first '=' of a line
        kEchoLine,   // rest of a global line, shown
        kMaskLine,   // rest of a password line, hidden
        kItemName,   // account line: name of an item
        kItemValue,  // account line: value of an item, shown
        kItemMask,   // account line: value of a password item, hidden
    };
    constexpr size_t kNameKeep = 32;  // longer names are neither user nor password
    char name[kNameKeep];
    size_t nameLen = 0;
    State state = kKey;
    char block[8192];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        size_t runStart = 0;  // start of the bytes still to be written
        for (size_t i = 0; i < got; i++) {
            char c = block[i];
            if (c == '\r' || c == '\n') {
                if (state == kMaskLine || state == kItemMask) runStart = i;
                state = kKey;
                nameLen = 0;
                continue;
            }
            switch (state) {
                case kKey:
                case kItemName:
                    if (c == '=') {
                        int lineKey = state == kKey;
                        int isPassword = IsMaskName(name, nameLen, "password", lineKey);
                        if (isPassword) {
                            OutHtmlLen(block + runStart, i + 1 - runStart);
                            OutText(kMask);
                            runStart = i + 1;
                            state = lineKey ? kMaskLine : kItemMask;
                        } else if (lineKey) {
                            state = IsMaskName(name, nameLen, "user", 1) ? kItemValue : kEchoLine;
                        } else {
                            state = kItemValue;
                        }
                    } else if (c == ';' && state == kItemName) {
                        nameLen = 0;
                    } else if (nameLen < kNameKeep) {
                        name[nameLen++] = c;
                    } else {
                        nameLen = kNameKeep;
                    }
                    break;
                case kItemValue:
                    if (c == ';') {
                        state = kItemName;
                        nameLen = 0;
                    }
                    break;
                case kItemMask:
                    if (c == ';') {
                        runStart = i;
                        state = kItemName;
                        nameLen = 0;
                    }
                    break;
                case kEchoLine:
                case kMaskLine:
                    break;
            }
        }
        if (state == kMaskLine || state == kItemMask) runStart = got;
        if (got > runStart) OutHtmlLen(block + runStart, got - runStart);
    }
}

}  // namespace tw
