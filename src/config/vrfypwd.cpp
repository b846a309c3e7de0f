// Access control: internal visitors, open accounts, account passwords and
// the passwords file.
#include "config/vrfypwd.h"

#include <crypt.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "classify/internal_ip.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "pages/error_page.h"

namespace tw {

void ValidateSession(ReportRequest* req, CgiEnvironment* env) {
    if (LocalIP(req, env->REMOTE_HOST, env->REMOTE_ADDR)) return;
    if (strcmp(req->accountPassword, "*") == 0) return;
    if (req->accountPassword[0] != '\0') {
        if (EqualNoCase(req->password, req->accountPassword)) return;
    } else if (VerifyPassword(req, env)) {
        return;
    }
    ServerError(2, env, req);
}

int VerifyPassword(ReportRequest* req, CgiEnvironment* env) {
    // An account without a password is open only when it says so with "*";
    // without a passwords file there is nothing to check the password with.
    if (req->userPasswords[0] == '\0') return 0;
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
    FileLineReader_Start(&reader, file);
    char piece[kFieldSize];
    bool lineStart = true;
    int granted = 0;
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
        } else if (EqualNoCase(req->password, entry)) {
            granted = 1;
        } else {
            // The entry is its own salt. A failed hash comes back null or as
            // a text beginning with "*", which must never compare equal.
            const char* hashed = crypt(req->password, entry);
            granted = (hashed != nullptr && hashed[0] != '*' && EqualNoCase(hashed, entry)) ? 1 : 0;
        }
        break;
    }
    explicit_bzero(piece, sizeof piece);
    explicit_bzero(&reader.block, sizeof reader.block);
    fclose(file);
    return granted;
}

}  // namespace tw
