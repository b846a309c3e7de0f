// The numbered error pages: each logs its line, explains the error and ends
// the request.
#include "pages/error_page.h"

#include <cstdlib>

#include "common/output.h"
#include "common/text.h"
#include "config/param.h"
#include "pages/error_log.h"
#include "pages/frame.h"
#include "pages/product.h"
#include "pages/shell_error.h"

namespace tw {

static void WriteErrorEntry(int number, const CgiEnvironment* env, const ReportRequest* req);

void ServerError(int number, const CgiEnvironment* env, ReportRequest* req) {
    // A module deep in the analysis may hold no environment; the page is
    // still complete, with empty values.
    static const CgiEnvironment kNoEnv = {};
    static ReportRequest noRequest = {};
    if (env == nullptr) env = &kNoEnv;
    if (req == nullptr) req = &noRequest;

    OutText("<html>\n<head>\n<title>");
    OutF("%s: ", kProduct);
    OutF("Error #%d</title>\n", number);
    OutText("</head>\n\n\n\n\n");
    OutText("<body bgcolor=\"#FFFFFF\">\n");
    OutF(
        "<img src=\"%s/products/tallywhirl/images/tw15-err%d.gif\" width=283 height=84 "
        "alt=\"Tallywhirl logo\"><p>\n",
        kMakerSiteUrl, number);
    OutF("\n<h2>%s ", kProduct);
    OutF("Error #%d: ", number);

    WriteErrorEntry(number, env, req);

    OutText("For more help, you may want to contact the web server administrator");
    if (env->SERVER_ADMIN[0] != '\0') {
        OutText(" (<a href=\"mailto:");
        OutHtml(env->SERVER_ADMIN);
        OutText("\">");
        OutHtml(env->SERVER_ADMIN);
        OutText("</a>)");
    }
    OutText(
        " and inform them of the time the error occured and the steps you took before the "
        "error occurred.");
    OutText("  You can also find more details at");
    OutF(
        " <a href=\"%s/products/tallywhirl/support/errors/\" target=\"_blank\">"
        "%s/products/tallywhirl/support/errors/</a>.<p>\n<hr><p>\n\n",
        kMakerSiteUrl, kMakerSiteUrl);

    OutText("<font size=\"-1\">");
    WriteMakerLines();
    OutText("\n</body>\n");
    OutText("</html>\n");

    FreeExtraTexts(req);
    OutFlush();
    // A web server shows the page and needs status 0; a shell or a cron job
    // has the page in a file and learns of the failure from the status and
    // the one line on standard error.
    if (env->commandLine) {
        WriteErrorPageLine(number, req);
        exit(kShellErrorStatus);
    }
    exit(0);
}

// The numbered entry: the log line first, then the texts that close the
// heading and explain the error. A number without an entry writes nothing.
static void WriteErrorEntry(int number, const CgiEnvironment* env, const ReportRequest* req) {
    char message[kLogMessageSize];
    switch (number) {
        case 1:
            LogError(req, "No form data posted.");
            OutText("No form data posted</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("No form data was provided. (Data must be POSTed via a form.)<p>\n\n");
            OutText("<b>Solution: </b>");
            OutText("You generate reports by filling out the Report Request Form");
            OutText(" (often located <a href=\"/Tallywhirl/\">here</a>).<p>\n\n");
            break;
        case 2:
            // The host and the name that was typed, never the password. Most
            // servers resolve no host name; the address then stands in, so
            // that the line can feed a ban list.
            FormatText(message, "Unauthorized access from '%s' with username='%s'",
                       env->REMOTE_HOST[0] != '\0' ? env->REMOTE_HOST : env->REMOTE_ADDR,
                       req->username);
            LogError(req, message);
            OutText("Invalid user account name and/or password</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText(
                "You entered an invalid user account name and/or an invalid user account "
                "password");
            OutText(" in the Report Request Form.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutText("Press your browser's <b>Back</b> button and verify that you have entered the");
            OutText(" correct user account name and password.<p>\n\n");
            break;
        case 4:
            LogError(req, "User account is missing the URL parameter");
            OutText("User account is missing the 'URL' parameter</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("The user account is missing the URL parameter.  The value of this parameter");
            OutText(
                " is prefixed to every entry in the Top URLs Requested report (in order to form");
            OutText(" clickable URLs).<p>\n\n");
            OutText("<b>Solution: </b>");
            OutF("Edit the %sconfiguration file to include the URL parameter.<p>\n\n",
                 kProductBlank);
            break;
        case 5:
            LogError(req, "User account is missing the Logs parameter");
            OutText("User account is missing the 'Logs' parameter</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText(
                "The user account is missing the Logs parameter.  This parameter specifies "
                "the");
            OutText(" location (full path) of old (i.e., rotated, archived) log files.");
            OutText(" (For example: <tt>Logs=/usr/apache/logs/*.log</tt>)");
            OutText(
                "  If it specifies a pattern which also matches the current log file, then the");
            OutText(" AccessLogs= parameter can be omitted.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutF("Edit the %sconfiguration file to include the Logs parameter", kProductBlank);
            OutText(" for the user account.<p>\n\n");
            break;
        case 6:
            LogError(req, "No start date specified");
            OutText("No start date specified</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("No start date for the report date range was specified.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutF("Specify a valid start date.  The date range is usually specified in the %sReport",
                 kProductBlank);
            OutF(" Request Form, but can be specified in the %sconfiguration file instead.<p>\n\n",
                 kProductBlank);
            break;
        case 7:
            LogError(req, "Invalid date range or format");
            OutText("Invalid date range or format</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("An invalid date range for the report was specified.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutText(
                "Specify a valid date range.  Make sure that the end date does not come before "
                "the start date.");
            OutF("  (The date range is usually specified in the %sReport", kProductBlank);
            OutF(" Request Form, but can be specified in the %sconfiguration file instead.)<p>\n\n",
                 kProductBlank);
            break;
        case 8:
            LogError(req, "No end date specified");
            OutText("No end date specified</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("No end date for the report date range was specified.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutF("Specify a valid end date.  The date range is usually specified in the %sReport",
                 kProductBlank);
            OutF(" Request Form, but can be specified in the %sconfiguration file instead.<p>\n\n",
                 kProductBlank);
            break;
        case 9:
            FormatText(message, "Could not open configuration file %s", req->configFile);
            LogError(req, message);
            OutText("Could not open configuration file</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("The configuration file (");
            OutHtml(req->configFile);
            OutText(") could not be opened.  This file is required for");
            OutText(" proper operation of Tallywhirl.<p>\n\n");
            OutText("<b>Solution: </b>");
            OutText("Make sure that the configuration file is in the same");
            OutText(" directory");
            OutText(
                " as the Tallywhirl program file. Also make sure that Tallywhirl has read "
                "access to the file.<p>\n\n");
            break;
        case 10:
            FormatText(message, "Could not open passwords file %s", req->userPasswords);
            LogError(req, message);
            OutText("Could not open passwords file</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("The passwords file (");
            OutHtml(req->userPasswords);
            OutText(") could not be opened.  This file is required for");
            OutText(" validation of user \"");
            OutHtml(req->username);
            OutText("\".<p>\n\n");
            OutText("<b>Solution: </b>");
            OutText("Make sure that the user account is defined properly, that the passwords file");
            OutText(" is correctly specified (if it is used at all), and that Tallywhirl has read");
            OutText(" access to the passwords file.  Check the <b>UserPasswords=</b>");
            OutText(" parameter in the Tallywhirl configuration file (");
            OutHtml(req->configFile);
            OutText(").  The presence of an");
            OutText(
                " <b>UserPasswords=</b> parameter and lack of a password specified in the user");
            OutText(
                " account definition indicate that the password will be looked up in the "
                "specified");
            OutText(" passwords file (or system database if <b>UserPasswords=system</b>).<p>\n\n");
            break;
        case 11:
            LogError(req, "No log files found");
            OutText("No log files found</h2>\n\n");
            OutText("<b>Description: </b>");
            OutText("The \"logs\" parameter (");
            OutHtml(req->logs);
            OutText(")\n");
            if (req->accessLog[0] != '\0') {
                OutText("and the \"accesslog\" parameter (");
                OutHtml(req->accessLog);
                OutText(")\n");
                OutText(
                    "did not match any existing files. This can occur if these parameters "
                    "are\n");
            } else {
                OutText("did not match any existing files. This can occur if this parameter is\n");
            }
            OutText("incorrectly specified or if the log files have been moved or deleted.<p>\n\n");
            OutText("<b>Solution:</b>");
            OutText("The Tallywhirl administrator at this site should make sure that the\n");
            OutText("\"logs\" parameter for the user account \"<kbd><b>");
            OutHtml(req->username);
            OutText("</b></kbd>\" in the Tallywhirl\n");
            OutText("configuration file specifies at least one existing log file.<p>\n\n");
            OutText("More information on the \"logs\" parameter can be found in Chapter 4 of the");
            OutF("<a href=\"%s/products/tallywhirl/docs/chap4.htm#Logs\">\n", kMakerSiteUrl);
            OutText("Tallywhirl online documentation</a>.<p>\n\n");
            break;
        default:
            break;
    }
}

}  // namespace tw
