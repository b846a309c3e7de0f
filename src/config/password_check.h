// Access control: whether the requester may use the account named in the
// form.
#pragma once

#include "common/request.h"

namespace tw {

// Returns when access to req->username is granted: the visitor is internal
// (LocalIP), a shell run by the owner of the configuration uses an account
// marked trusted, the account's password is "*", the typed password equals the
// account's password, or the account has none and the passwords file
// accepts the typed one. Otherwise raises error 2, after one crypt.
void ValidateSession(ReportRequest* req, CgiEnvironment* env);

// Raises error 2 for a name without an account line, after the one crypt
// that every refusal costs.
void RefuseUnknownAccount(ReportRequest* req, CgiEnvironment* env);

// 1 when the passwords file req->userPasswords accepts req->password for
// req->username: the first line "name:entry" of the user decides; the entry
// is "*", a crypt hash ("$id$..." or 13 characters of the crypt alphabet)
// that crypt of the password reproduces exactly, or else the password itself
// in plain text (any case). 0 when there is no passwords file, no line for
// the user, or an empty entry; every 0 costs one crypt. Raises error 10
// when the file cannot be opened.
int VerifyPassword(ReportRequest* req, CgiEnvironment* env);

}  // namespace tw
