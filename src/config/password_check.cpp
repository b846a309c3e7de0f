// Access control: internal visitors, open accounts, account passwords and
// the passwords file.
#include "config/password_check.h"

#include <crypt.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "classify/internal_ip.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "pages/error_page.h"

namespace tw {

// Hashed when a refusal had no hashed entry to compare with, so that every
// refusal takes as long as a wrong password for a hashed entry and the
// time of a refusal does not tell which accounts exist. The scheme is the
// usual one of the system's passwords files.
static constexpr char kDummySalt[] = "$6$Tallywhirl.pad$";

static int IsCryptForm(const char* entry);
static void SpendCrypt(const char* password);

void ValidateSession(ReportRequest* req, CgiEnvironment* env) {
    if (LocalIP(req, env->REMOTE_HOST, env->REMOTE_ADDR)) return;
    if (strcmp(req->accountPassword, "*") == 0) return;
    if (req->accountPassword[0] != '\0') {
        if (EqualNoCase(req->password, req->accountPassword)) return;
        SpendCrypt(req->password);
    } else if (VerifyPassword(req, env)) {
        return;
    }
    ServerError(2, env, req);
}

void RefuseUnknownAccount(ReportRequest* req, CgiEnvironment* env) {
    SpendCrypt(req->password);
    ServerError(2, env, req);
}

int VerifyPassword(ReportRequest* req, CgiEnvironment* env) {
    // An account without a password is open only when it says so with "*";
    // without a passwords file there is nothing to check the password with.
    if (req->userPasswords[0] == '\0') {
        SpendCrypt(req->password);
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
    while (ReadFileLine(&reader, &kPieceLineRules, piece) > 0) {
        const size_t len = strlen(piece);
        const bool atStart = lineStart;
        lineStart = (len > 0 && piece[len - 1] == '\n');
        if (!atStart || piece[0] == '#' || piece[0] == ';') continue;
        if (strncasecmp(piece, key, keyLen) != 0) continue;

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
    if (!granted && !hashed) SpendCrypt(req->password);
    return granted;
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

static void SpendCrypt(const char* password) {
    (void)crypt(password, kDummySalt);
}

}  // namespace tw
