// Strict command-line words: unknown names, options and malformed numbers
// are refused before anything runs.
#include "config/shell_words.h"

#include <strings.h>

#include <cstring>

#include "common/request.h"
#include "common/text.h"
#include "config/param.h"

namespace tw {

static void Printable(char* dst, size_t size, const char* text, size_t len);
static bool IsNumber(const char* text, size_t len, bool percentAllowed);
static bool IsSwitchValue(const char* name, const char* value);

// Splits the word at its first "=", so a value may hold further "=" signs, and lets the kind that
// KindOfParam gives the name decide how the value is checked. Whatever leaves the switch by break
// is a refused value and shares the message at the end.
int CheckShellWord(const char* word, char* why, size_t size) {
    const char* equals = strchr(word, '=');
    char shown[kFieldSize];
    Printable(shown, sizeof shown, word, strlen(word));
    // A word such as "=5" has an empty name and is refused like one without "=".
    if (equals == nullptr || equals == word) {
        if (word[0] == '-')
            FormatTextN(why, size, "unknown option %s (see tallywhirl --help)", shown);
        else
            FormatTextN(why, size, "%s is not a name=value word (see tallywhirl --help)", shown);
        return 0;
    }
    char name[kFieldSize];
    CopyTextLen(name, sizeof name, word, static_cast<size_t>(equals - word));
    // From here on shown holds the name alone, so the messages below quote the parameter without
    // its value.
    Printable(shown, sizeof shown, name, strlen(name));
    const char* value = equals + 1;
    switch (KindOfParam(name, kShell)) {
        case ParamKind::kUnknown:
            FormatTextN(why, size, "unknown parameter %s (see tallywhirl --help)", shown);
            return 0;
        case ParamKind::kOtherSources:
            FormatTextN(why, size, "%s cannot be given on the command line", shown);
            return 0;
        case ParamKind::kNumber:
            if (IsNumber(value, strlen(value), false)) return 1;
            break;
        case ParamKind::kSwitch:
            if (IsSwitchValue(name, value)) return 1;
            break;
        case ParamKind::kText:
            return 1;
    }
    char shownValue[kFieldSize];
    Printable(shownValue, sizeof shownValue, value, strlen(value));
    FormatTextN(why, size, "%s needs a number, not \"%s\"", shown, shownValue);
    return 0;
}

// An optional minus and at least one digit; with percentAllowed, a "%"
// may end it.
static bool IsNumber(const char* text, size_t len, bool percentAllowed) {
    // A lone "-" leaves i equal to len and is refused below for want of a digit.
    size_t i = (len > 0 && text[0] == '-') ? 1 : 0;
    // For "-5%" len drops from 3 to 2 and only the "5" is left to check; a bare "%" drops to 0 and
    // fails.
    if (percentAllowed && len > i && text[len - 1] == '%') len--;
    if (i >= len) return false;
    for (; i < len; i++) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// A table switch: "T=E[,N[%][,G]]", each item a number (an empty item is
// 0); "T_top=N[%]" and "T_greater=G" take their one number.
static bool IsSwitchValue(const char* name, const char* value) {
    const size_t nameLen = strlen(name);
    const size_t valueLen = strlen(value);
    if (nameLen > 4 && strcasecmp(name + nameLen - 4, "_top") == 0)
        return IsNumber(value, valueLen, true);
    if (nameLen > 8 && strcasecmp(name + nameLen - 8, "_greater") == 0)
        return IsNumber(value, valueLen, false);
    int item = 0;
    // "10,5%,2" passes as items 0, 1 and 2, the percent being allowed in item 1 only. An empty
    // value passes, and so does "1,2,"; "1,2,3," fails because its empty fourth item already
    // exceeds the limit.
    for (const char* p = value;; item++) {
        const size_t len = strcspn(p, ",");
        if (item > 2 || (len > 0 && !IsNumber(p, len, item == 1))) return false;
        if (p[len] == '\0') return true;
        p += len + 1;
    }
}

static void Printable(char* dst, size_t size, const char* text, size_t len) {
    CopyTextLen(dst, size, text, len);
    for (char* p = dst; *p != '\0'; p++) {
        // Where char is signed, bytes from 0x80 up would compare below 0x20 without the cast, and
        // UTF-8 text would turn into "?".
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f) *p = '?';
    }
}

}  // namespace tw
