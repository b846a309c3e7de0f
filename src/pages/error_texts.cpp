// The texts of the numbered error pages, one entry per page, in the words
// the pages have always used.
#include "pages/error_texts.h"

namespace tw {

// Keeps the wording of the numbered error pages as constant data and hands it out by number. A
// caller gets an entry from FindErrorEntry with the names in braces still unfilled, since no code
// here replaces them. The explanation of page 11 also needs a sentence from UnmatchedLogsSentence,
// chosen by whether an access log was named. That sentence can bring in {accesslog}, which the
// table's own texts lack, so its placeholders need filling too. Each row follows the order of
// ErrorEntry's fields: number, log line, heading, explanation.
static const ErrorEntry kErrorEntries[] = {
    {1, "No form data posted.", "No form data posted",
     "<b>Description: </b>"
     "No form data was provided. (Data must be POSTed via a form.)<p>\n\n"
     "<b>Solution: </b>"
     "You generate reports by filling out the Report Request Form"
     " (often located <a href=\"/Tallywhirl/\">here</a>).<p>\n\n"},
    // The host and the name that was typed, never the password; the
    // address stands in for a host name the server did not resolve, so
    // that the line can feed a ban list.
    {2, "Unauthorized access from '{client}' with username='{user}'",
     "Invalid user account name and/or password",
     "<b>Description: </b>"
     "You entered an invalid user account name and/or an invalid user account password"
     " in the Report Request Form.<p>\n\n"
     "<b>Solution: </b>"
     "Press your browser's <b>Back</b> button and verify that you have entered the"
     " correct user account name and password.<p>\n\n"},
    {4, "User account is missing the URL parameter", "User account is missing the 'URL' parameter",
     "<b>Description: </b>"
     "The user account is missing the URL parameter.  The value of this parameter"
     " is prefixed to every entry in the Top URLs Requested report (in order to form"
     " clickable URLs).<p>\n\n"
     "<b>Solution: </b>"
     "Edit the {product}configuration file to include the URL parameter.<p>\n\n"},
    {5, "User account is missing the Logs parameter",
     "User account is missing the 'Logs' parameter",
     "<b>Description: </b>"
     "The user account is missing the Logs parameter.  This parameter specifies the"
     " location (full path) of old (i.e., rotated, archived) log files."
     " (For example: <tt>Logs=/usr/apache/logs/*.log</tt>)"
     "  If it specifies a pattern which also matches the current log file, then the"
     " AccessLogs= parameter can be omitted.<p>\n\n"
     "<b>Solution: </b>"
     "Edit the {product}configuration file to include the Logs parameter"
     " for the user account.<p>\n\n"},
    {6, "No start date specified", "No start date specified",
     "<b>Description: </b>"
     "No start date for the report date range was specified.<p>\n\n"
     "<b>Solution: </b>"
     "Specify a valid start date.  The date range is usually specified in the {product}Report"
     " Request Form, but can be specified in the {product}configuration file instead.<p>\n\n"},
    {7, "Invalid date range or format", "Invalid date range or format",
     "<b>Description: </b>"
     "An invalid date range for the report was specified.<p>\n\n"
     "<b>Solution: </b>"
     "Specify a valid date range.  Make sure that the end date does not come before the"
     " start date."
     "  (The date range is usually specified in the {product}Report"
     " Request Form, but can be specified in the {product}configuration file instead.)<p>\n\n"},
    {8, "No end date specified", "No end date specified",
     "<b>Description: </b>"
     "No end date for the report date range was specified.<p>\n\n"
     "<b>Solution: </b>"
     "Specify a valid end date.  The date range is usually specified in the {product}Report"
     " Request Form, but can be specified in the {product}configuration file instead.<p>\n\n"},
    {9, "Could not open configuration file {config}", "Could not open configuration file",
     "<b>Description: </b>"
     "The configuration file ({config}) could not be opened.  This file is required for"
     " proper operation of Tallywhirl.<p>\n\n"
     "<b>Solution: </b>"
     "Make sure that the configuration file is in the same directory"
     " as the Tallywhirl program file. Also make sure that Tallywhirl has read access to"
     " the file.<p>\n\n"},
    {10, "Could not open passwords file {passwords}", "Could not open passwords file",
     "<b>Description: </b>"
     "The passwords file ({passwords}) could not be opened.  This file is required for"
     " validation of user \"{user}\".<p>\n\n"
     "<b>Solution: </b>"
     "Make sure that the user account is defined properly, that the passwords file"
     " is correctly specified (if it is used at all), and that Tallywhirl has read"
     " access to the passwords file.  Check the <b>UserPasswords=</b>"
     " parameter in the Tallywhirl configuration file ({config}).  The presence of an"
     " <b>UserPasswords=</b> parameter and lack of a password specified in the user"
     " account definition indicate that the password will be looked up in the specified"
     " passwords file (or system database if <b>UserPasswords=system</b>).<p>\n\n"},
    // The solution's label has always been written without its blank here.
    {11, "No log files found", "No log files found",
     "<b>Description: </b>"
     "The \"logs\" parameter ({logs})\n"
     "{unmatched}"
     "incorrectly specified or if the log files have been moved or deleted.<p>\n\n"
     "<b>Solution:</b>"
     "The Tallywhirl administrator at this site should make sure that the\n"
     "\"logs\" parameter for the user account \"<kbd><b>{user}</b></kbd>\" in the Tallywhirl\n"
     "configuration file specifies at least one existing log file.<p>\n\n"
     "More information on the \"logs\" parameter can be found in Chapter 4 of the"
     "<a href=\"{site}/products/tallywhirl/docs/chap4.htm#Logs\">\n"
     "Tallywhirl online documentation</a>.<p>\n\n"},
};

// Compares numbers from the top row down, so a row's place carries no meaning and the gap at 3
// needs no filler: number 4 is found in the third row. If two rows had the same number, the upper
// one would win.
const ErrorEntry* FindErrorEntry(int number) {
    for (const ErrorEntry& entry : kErrorEntries) {
        // The loop variable is a reference, so this is the address of the table's own row and
        // stays valid until the program ends. With a copy in the loop the pointer would dangle on
        // return. The caller must not free it.
        if (entry.number == number) return &entry;
    }
    // Reached after all ten rows have failed to match, as for 0, 3 or 12; the result has to be
    // tested before a field is read through it.
    return nullptr;
}

// Picks between two constant texts. Each follows the logs parameter and a line break, and ends on
// a verb and a line break, because the explanation of page 11 goes straight on with "incorrectly
// specified or if". A change to either text has to keep both joins grammatical.
const char* UnmatchedLogsSentence(bool accessLogNamed) {
    if (accessLogNamed) {
        // Two parameters are named, so the wording is plural and ends in "are". {accesslog} is
        // still a placeholder in the returned text.
        return "and the \"accesslog\" parameter ({accesslog})\n"
               "did not match any existing files. This can occur if these parameters are\n";
    }
    // Singular, ending in "is", and without {accesslog}, whose empty value would otherwise leave a
    // bare pair of brackets on the page.
    return "did not match any existing files. This can occur if this parameter is\n";
}

}  // namespace tw
