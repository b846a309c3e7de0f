// The texts of the numbered error pages: the line each writes to the error
// log, its heading and the explanation below the heading.
#pragma once

namespace tw {

// One error page's texts. logLine and explanation may hold placeholders,
// each a name in braces that the error page fills from the request and
// the environment:
//   {user} {config} {passwords} {logs} {accesslog}  fields of the request
//   {client}     REMOTE_HOST, or REMOTE_ADDR when no host name was resolved
//   {product}    "Tallywhirl " (kProductBlank)
//   {site}       the maker's site address (kMakerSiteUrl)
//   {unmatched}  the sentence of page 11 that names one log parameter or two
// The log line takes values as they stand; the page escapes every field.
struct ErrorEntry {
    int number;
    const char* logLine;
    const char* heading;      // plain text, also the shell's error line
    const char* explanation;  // markup from after "</h2>\n\n" to the help line
};

// The entry of error page `number`, or null for a number without one (3,
// and anything outside 1 to 11).
const ErrorEntry* FindErrorEntry(int number);

// The text of {unmatched}, itself a template: it names the access log
// only when the request names one.
const char* UnmatchedLogsSentence(bool accessLogNamed);

}  // namespace tw
