// Domain-type codes turned into the readable names of the networks file.
//
// The file is a list of entries "CODE description": a code is a run of at
// most 19 non-blank characters, and the description is the rest of its
// line (at most 99 characters). Blanks and line ends after a code are
// skipped, so a code alone on its line takes the next line as its
// description. A longer code runs on into its description; the part of a
// line beyond 99 characters of description is dropped.
// The file is read anew for each item: the report prints a few dozen rows.
#include "classify/network.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/request.h"
#include "common/text.h"

namespace tw {

static int ReadNetworkEntry(FILE* file, char (&code)[kNetworkCodeSize],
                            char (&description)[kNetworkDescriptionSize]);

void ResolveItem(char* item, const char* networksPath) {
    for (char* p = item; *p != '\0'; p++)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    if (networksPath == nullptr || networksPath[0] == '\0') return;
    FILE* file = fopen(networksPath, "r");
    if (file == nullptr) return;

    char code[kNetworkCodeSize];
    char description[kNetworkDescriptionSize];
    while (ReadNetworkEntry(file, code, description)) {
        if (strcmp(code, item) != 0) continue;
        size_t len = strlen(description);
        if (len > 0 && description[len - 1] == '\n') description[--len] = '\0';
        if (len > 0 && description[len - 1] == '\r') description[--len] = '\0';
        // An entry without a description would print an empty row label;
        // the code itself says more.
        if (len > 0) CopyTextN(item, kFieldSize, description);
        break;
    }
    fclose(file);
}

// Reads one entry: skips white space, takes up to 19 non-blank characters
// as the code, skips white space again and takes the rest of the line, at
// most 99 characters and its line feed included, as the description.
// Returns 0 when the file ends before a code.
static int ReadNetworkEntry(FILE* file, char (&code)[kNetworkCodeSize],
                            char (&description)[kNetworkDescriptionSize]) {
    int c = getc(file);
    while (c != EOF && isspace(c)) c = getc(file);
    if (c == EOF) return 0;
    size_t len = 0;
    while (c != EOF && !isspace(c) && len < kNetworkCodeSize - 1) {
        code[len++] = static_cast<char>(c);
        c = getc(file);
    }
    code[len] = '\0';
    while (c != EOF && isspace(c)) c = getc(file);

    len = 0;
    while (c != EOF && len < kNetworkDescriptionSize - 1) {
        description[len++] = static_cast<char>(c);
        if (c == '\n') break;
        c = getc(file);
    }
    // The rest of an over-long line is dropped rather than read as the
    // next code.
    while (c != EOF && c != '\n') c = getc(file);
    description[len] = '\0';
    return 1;
}

}  // namespace tw
