// The configuration file: site-wide settings and one line per account.
#pragma once

#include <cstddef>

#include "common/request.h"

namespace tw {

// Reads req->configFile (or, when that cannot be opened, "tallywhirl.conf"
// of the working directory): global lines in file order at level 3, and the
// account line(s) of req->username at level 4. Returns 1 when an account
// line of username was found, else 0. When no file can be opened it raises
// error 9, except for the about and credits pages, which go on with 0.
int ParseConfigFile(ReportRequest* req, CgiEnvironment* env);

// Applies each ";"-separated item of an account line through the parameter
// table with source "ini" and level 4, after putting the account name as
// the line spells it in place of "%user%". Items are cut to 243 characters.
void ParseUserData(const char* line, ReportRequest* req, CgiEnvironment* env);

// Replaces every "%user%" of the terminated text item[0..size) by account,
// in place; the result is cut to 243 characters (and to the buffer).
void InsertUserName(const char* account, char* item, size_t size);

// Removes one final "\" or "/" of a non-empty text.
void TrimTrailingBackslash(char* text);

}  // namespace tw
