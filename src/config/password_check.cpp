// Access control: internal visitors, open accounts, account passwords and
// the passwords file.
#include "config/password_check.h"

#include <crypt.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classify/internal_ip.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "pages/error_page.h"

namespace tw {

// Hashed when a refusal had no hashed entry to compare with, so that every
// refusal takes as long as a wrong password for a hashed entry and the
// time of a refusal does not tell which accounts exist. This one stands in
// only when no passwords file holds a hashed entry to be made like.
static constexpr char kDummySalt[] = "$6$Tallywhirl.pad$";

static int IsCryptForm(const char* entry);
static void SpendCrypt(const ReportRequest* req);
static void StandInSetting(const ReportRequest* req, char* setting, size_t size);
static double EstimatedCost(const char* entry);
static int ReadRecord(FileLineReader* reader, char* piece, bool* lineStart);

void ValidateSession(ReportRequest* req, CgiEnvironment* env) {
    if (LocalIP(req, env->REMOTE_HOST, env->REMOTE_ADDR)) return;
    if (strcmp(req->accountPassword, "*") == 0) return;
    if (req->passwordTooLong || req->accountPasswordTooLong) {
        // No password of over 255 characters is compared: a cut copy of it
        // would admit whoever typed the first 255.
        SpendCrypt(req);
    } else if (req->accountPassword[0] != '\0') {
        if (EqualNoCase(req->password, req->accountPassword)) return;
        SpendCrypt(req);
    } else if (VerifyPassword(req, env)) {
        return;
    }
    ServerError(2, env, req);
}

void RefuseUnknownAccount(ReportRequest* req, CgiEnvironment* env) {
    SpendCrypt(req);
    ServerError(2, env, req);
}

int VerifyPassword(ReportRequest* req, CgiEnvironment* env) {
    // An account without a password is open only when it says so with "*";
    // without a passwords file there is nothing to check the password with.
    if (req->userPasswords[0] == '\0' || req->passwordTooLong) {
        SpendCrypt(req);
        return 0;
    }
    char key[kNameSize + 2];
    FormatText(key, "%s:", req->username);
    const size_t keyLen = strlen(key);

    FILE* file = fopen(req->userPasswords, "rb");
    if (file == nullptr) ServerError(10, env, req);

    // Lines end at LF alone and are read in pieces of at most 243
    // characters, the LF kept; a piece that continues a long line never
    // starts a record. A piece holding a NUL ends at it, so the piece after
    // it is taken for a continuation.
    FileLineReader reader;
    FileLineReaderStart(&reader, file);
    char piece[kFieldSize];
    bool lineStart = true;
    int granted = 0;
    int hashed = 0;
    for (int more = ReadRecord(&reader, piece, &lineStart); more >= 0;
         more = ReadRecord(&reader, piece, &lineStart)) {
        if (more == 0 || strncasecmp(piece, key, keyLen) != 0) continue;

        char entry[kFieldSize];
        const char* value = piece + keyLen;
        CopyTextLen(entry, sizeof entry, value, strcspn(value, ":\r\n"));
        if (strcmp(entry, "*") == 0) {
            granted = 1;
        } else if (entry[0] == '\0') {
            // An empty entry would admit an empty password: refuse it.
            granted = 0;
        } else if (IsCryptForm(entry)) {
            // Only the hash admits: whoever reads the file must not log in
            // by typing the entry. The entry is its own salt; a failed hash
            // comes back null or beginning with "*" and never compares equal.
            const char* result = crypt(req->password, entry);
            hashed = 1;
            granted = (result != nullptr && result[0] != '*' && strcmp(result, entry) == 0) ? 1 : 0;
        } else {
            granted = EqualNoCase(req->password, entry) ? 1 : 0;
        }
        break;
    }
    explicit_bzero(piece, sizeof piece);
    explicit_bzero(&reader.block, sizeof reader.block);
    fclose(file);
    if (!granted && !hashed) SpendCrypt(req);
    return granted;
}

// The next piece of the passwords file: 1 when it starts a record (not a
// continuation of a long line, not a comment), 0 for any other piece, -1
// at the end.
static int ReadRecord(FileLineReader* reader, char* piece, bool* lineStart) {
    if (ReadFileLine(reader, &kPieceLineRules, piece) <= 0) return -1;
    const size_t len = strlen(piece);
    const bool atStart = *lineStart;
    *lineStart = (len > 0 && piece[len - 1] == '\n');
    return (atStart && piece[0] != '#' && piece[0] != ';') ? 1 : 0;
}

// "$id$..." of the modular schemes, or the 13 characters of the old DES
// scheme. Any other entry is a password in plain text.
static int IsCryptForm(const char* entry) {
    static const char kAlphabet[] =
        "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (entry[0] == '$') {
        const size_t idLen = strspn(entry + 1, kAlphabet + 2);
        return (idLen > 0 && entry[1 + idLen] == '$') ? 1 : 0;
    }
    return (strlen(entry) == 13 && strspn(entry, kAlphabet) == 13) ? 1 : 0;
}

static void SpendCrypt(const ReportRequest* req) {
    char setting[kFieldSize];
    StandInSetting(req, setting, sizeof setting);
    (void)crypt(req->password, setting);
    explicit_bzero(setting, sizeof setting);
}

// The stand-in is made like the passwords file's own entries: the setting
// (scheme, cost and salt) of its costliest hashed entry, so that a name
// that is not there costs what a name that is there costs, whatever scheme
// and cost the file uses. Without a readable file or a hashed entry, the
// usual scheme of the system's passwords files.
static void StandInSetting(const ReportRequest* req, char* setting, size_t size) {
    CopyTextN(setting, size, kDummySalt);
    FILE* file = req->userPasswords[0] != '\0' ? fopen(req->userPasswords, "rb") : nullptr;
    if (file == nullptr) return;
    FileLineReader reader;
    FileLineReaderStart(&reader, file);
    char piece[kFieldSize];
    bool lineStart = true;
    double costliest = 0;
    for (int more = ReadRecord(&reader, piece, &lineStart); more >= 0;
         more = ReadRecord(&reader, piece, &lineStart)) {
        const char* colon = more == 1 ? strchr(piece, ':') : nullptr;
        if (colon == nullptr) continue;
        char entry[kFieldSize];
        CopyTextLen(entry, sizeof entry, colon + 1, strcspn(colon + 1, ":\r\n"));
        if (!IsCryptForm(entry)) continue;
        const double cost = EstimatedCost(entry);
        if (cost > costliest) {
            costliest = cost;
            CopyTextN(setting, size, entry);
        }
        explicit_bzero(entry, sizeof entry);
    }
    explicit_bzero(piece, sizeof piece);
    explicit_bzero(&reader.block, sizeof reader.block);
    fclose(file);
}

// A rough measure of what hashing with the setting of entry costs, in
// about a microsecond's work: enough to tell the schemes and their cost
// parameters apart, not a timing.
static double EstimatedCost(const char* entry) {
    static const char kItoa64[] =
        "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (entry[0] != '$') return 1;  // the old DES scheme
    if (strncmp(entry, "$1$", 3) == 0) return 10;
    if (strncmp(entry, "$5$", 3) == 0 || strncmp(entry, "$6$", 3) == 0) {
        // SHA-crypt: 5,000 rounds unless the setting names others.
        const char* rounds = strncmp(entry + 3, "rounds=", 7) == 0 ? entry + 10 : nullptr;
        return rounds != nullptr ? static_cast<double>(strtol(rounds, nullptr, 10)) : 5000;
    }
    if (entry[1] == '2' && entry[2] != '\0' && entry[3] == '$') {
        // bcrypt: 2^cost rounds of an expensive setup.
        const long cost = strtol(entry + 4, nullptr, 10);
        return 100.0 * static_cast<double>(1L << (cost > 0 && cost < 32 ? cost : 10));
    }
    if (strncmp(entry, "$y$", 3) == 0) {
        // yescrypt: the second character of the parameters is the memory
        // cost, each step of it doubling the work; the system's default
        // ('9') costs about five times the default SHA-crypt.
        const char* n = entry[3] != '\0' && entry[4] != '\0' ? strchr(kItoa64, entry[4]) : nullptr;
        const long steps = n != nullptr ? (n - kItoa64) - (strchr(kItoa64, '9') - kItoa64) : 0;
        return 25000.0 * pow(2.0, static_cast<double>(steps));
    }
    if (strncmp(entry, "$7$", 3) == 0 || strncmp(entry, "$gy$", 4) == 0) return 25000;
    return 5000;
}

}  // namespace tw
