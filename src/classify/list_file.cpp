// The lines of the shipped lists (robots, agent rules): fields apart by
// '|', comments and blank lines skipped.
#include "classify/list_file.h"

#include <cstring>

#include "common/request.h"
#include "common/text.h"

namespace tw {

static int IsBlank(char c);
static void TakeField(const char* begin, const char* end, char (&field)[kListFieldSize]);

int ReadListFileLine(FILE* file, char (&fields)[kListFileFields][kListFieldSize]) {
    char line[kLineSize];
    while (fgets(line, sizeof line, file) != nullptr) {
        size_t len = strlen(line);
        // The rest of an over-long line is dropped rather than read as a line.
        if (len > 0 && line[len - 1] != '\n') {
            int c = getc(file);
            while (c != EOF && c != '\n') c = getc(file);
        }
        line[strcspn(line, "\r\n")] = '\0';
        const char* p = line;
        while (IsBlank(*p)) p++;
        if (*p == '\0' || *p == '#') continue;
        for (int i = 0; i < kListFileFields; i++) {
            const char* end = strchr(p, '|');
            if (end == nullptr) end = p + strlen(p);
            TakeField(p, end, fields[i]);
            p = *end == '|' ? end + 1 : end;
        }
        return 1;
    }
    return 0;
}

void LowerAscii(char* text) {
    for (char* p = text; *p != '\0'; p++)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

static int IsBlank(char c) {
    return c == ' ' || c == '\t';
}

static void TakeField(const char* begin, const char* end, char (&field)[kListFieldSize]) {
    while (begin < end && IsBlank(*begin)) begin++;
    while (end > begin && IsBlank(end[-1])) end--;
    CopyTextLen(field, sizeof field, begin, static_cast<size_t>(end - begin));
}

}  // namespace tw
