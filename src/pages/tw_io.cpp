// Error pages, the page frame and the information pages: every page the
// program writes apart from the report body itself.
#include "pages/tw_io.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/output.h"
#include "common/text.h"
#include "request/nice.h"

namespace tw {

// Writes complete error, about, credits and remote debugging pages, the head and foot that enclose
// a report, and the command-line help, sending the text through the Out functions of
// common/output.h. ServerError builds a page around the numbered entry from WriteErrorEntry, which
// also hands a line to LogError, and then ends the process; the other page functions return to
// their caller. PrintHead and PrintFooter are two halves of one page: the first leaves the body
// open and the second closes it. RemoteDebug passes its open file to WriteConfigLines, a
// byte-by-byte state machine that replaces password values before they reach the page. Request and
// environment strings go into HTML through OutHtml and into the log with control characters
// replaced.
static const char kProduct[] = "Tallywhirl";
static const char kProductBlank[] = "Tallywhirl ";  // fills "%sconfiguration file", "%sReport"
static const char kVersion[] = "1.5";
static const int kBuild = 51;
static const char kPlatform[] = "UNIX";
// Set by the build as a string literal. The formats add "/" or "/products/..." themselves, so a
// slash at its end would be doubled in the links.
static const char kMakerSiteUrl[] = TALLYWHIRL_MAKER_SITE_URL;
static const char kMakerName[] = "Quorvane Software";
// A fixed text, so the page does not give away how long a password is; even an empty password
// value is shown as these eight asterisks.
static const char kMask[] = "********";

// Both forms of the credits page loop over these two tables, so a new name needs no other change.
// The HTML form writes names without escaping, so an entry must not hold characters that are
// special in HTML.
static const char* const kDevelopers[] = {
    "The Tallywhirl project contributors",
};
static const char* const kThanks[] = {
    "The CMake build system",      "GoogleTest", "The GNU C Library",
    "The GNU Compiler Collection", "Python",
};

// Room for "[dd/Mon/yyyy:hh:mm:ss] ", the message and the line break.
constexpr size_t kLogLineSize = kLogMessageSize + 64;

static void WriteMakerLines();
static void WriteErrorEntry(int number, const CgiEnvironment* env, const ReportRequest* req);
static void WriteConfigLines(FILE* file);

// Does not return: it writes a page from <html> to </html>, cleans up, flushes and exits. Either
// pointer may be null, and the substitutes are put in place before anything is read through them.
void ServerError(int number, const CgiEnvironment* env, ReportRequest* req) {
    // A module deep in the analysis may hold no environment; the page is
    // still complete, with empty values.
    static const CgiEnvironment kNoEnv = {};
    // Not const like kNoEnv, because req is a pointer to a modifiable request and is handed on as
    // such to EndTallywhirlCleanup.
    static ReportRequest noRequest = {};
    if (env == nullptr) env = &kNoEnv;
    if (req == nullptr) req = &noRequest;

    OutText("<html>\n<head>\n<title>");
    OutF("%s: ", kProduct);
    OutF("Error #%d</title>\n", number);
    OutText("</head>\n\n\n\n\n");
    OutText("<body bgcolor=\"#FFFFFF\">\n");
    // The picture is chosen by the error number alone: number 7 asks for tw15-err7.gif. A newly
    // added error number therefore needs an image of that name on the maker's site.
    OutF(
        "<img src=\"%s/products/tallywhirl/images/tw15-err%d.gif\" width=283 height=84 "
        "alt=\"Tallywhirl logo\"><p>\n",
        kMakerSiteUrl, number);
    // Opens the <h2> that stays open across the next calls. The entry's first text completes the
    // heading, as in "Tallywhirl Error #7: Invalid date range or format", and closes the tag, so
    // nothing may be written in between.
    OutF("\n<h2>%s ", kProduct);
    OutF("Error #%d: ", number);

    WriteErrorEntry(number, env, req);

    OutText("For more help, you may want to contact the web server administrator");
    // Without an administrator address the sentence simply runs on, with no empty mailto link. The
    // address is written twice, as link target and as visible text, and is escaped both times.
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

    // This font element is closed inside WriteMakerLines, not here.
    OutText("<font size=\"-1\">");
    WriteMakerLines();
    OutText("\n</body>\n");
    OutText("</html>\n");

    // exit does not unwind the stack, so destructors of local objects in the calling functions
    // never run. What has to be released or sent must be dealt with by these two calls first.
    EndTallywhirlCleanup(req);
    OutFlush();
    exit(0);
}

// Logging is optional and best effort: with no request or no log path it does nothing, and a
// failed open or write is not reported to the caller, so the page goes on regardless. The line is
// built whole in memory and then written at once.
void LogError(const ReportRequest* req, const char* message) {
    if (req == nullptr || req->errorLog[0] == '\0') return;

    time_t now = time(nullptr);
    struct tm local;
    char stamp[64];
    // If the local time cannot be had or formatted, the stamp becomes empty and the line starts
    // with "[] "; the message is still logged.
    if (localtime_r(&now, &local) == nullptr ||
        strftime(stamp, sizeof stamp, "%d/%b/%Y:%H:%M:%S", &local) == 0) {
        stamp[0] = '\0';
    }

    char line[kLogLineSize];
    // With a stamp such as 05/Mar/2024:14:07:09, which has 20 characters, the prefix takes 23.
    // That fits in the 64 bytes that kLogLineSize adds to the message size.
    FormatText(line, "[%s] ", stamp);
    size_t len = strlen(line);
    // A typed user name may hold a line break; written raw it would forge a
    // second log line, so every control character becomes '?'.
    const char* text = message != nullptr ? message : "";
    // Two limits besides the end of the text: at most kLogMessageSize - 1 characters of the
    // message are taken, and len stops at kLogLineSize - 2. The last two bytes stay free for the
    // line break and the terminating NUL, so a long message is cut but still ends its line.
    for (size_t i = 0; text[i] != '\0' && i < kLogMessageSize - 1 && len < kLogLineSize - 2; i++) {
        // The cast matters where char is signed: byte 0xE9 would be -23 there, count as less than
        // 0x20 and turn into '?'. As unsigned it is 233, so accented and UTF-8 text is kept.
        unsigned char c = static_cast<unsigned char>(text[i]);
        line[len++] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    line[len++] = '\n';
    line[len] = '\0';

    // One write to a descriptor opened for appending keeps each line whole
    // even when several runs log at the same moment.
    int fd = open(req->errorLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // The error page is being written at this point, or the run is otherwise under way, so a log
    // that cannot be opened only costs this line.
    if (fd < 0) return;
    // len leaves out the terminating NUL, so the file receives the text and its line break only.
    ssize_t written = write(fd, line, len);
    (void)written;
    close(fd);
}

// Leaves <body> open for the content that follows; PrintFooter writes the closing tags. req must
// not be null.
void PrintHead(const ReportRequest* req, const CgiEnvironment* env) {
    (void)env;
    OutText("<html>\n");
    OutText("<head>\n");
    OutText("<title>");
    // The title comes from the request, so it is escaped, unlike the constant texts around it.
    OutHtml(req->title);
    OutText("</title>\n");
    OutText("</head>\n\n\n\n\n");
    OutText("<body bgcolor=\"#FFFFFF\" text=\"#000000\"");
    OutText(">\n");
    // The warning appears on pages that use this head while remote debugging is switched on,
    // except when specialPage is 3.
    if (req->remoteDebugEnabled != 0 && req->specialPage != 3) {
        OutText("<b><blink>Warning!  Remote debugging is enabled!</blink></b><br>");
        OutText(
            "Please remember to edit the Tallywhirl configuration file to disable remote "
            "debugging when it is no longer needed.<p>");
    }
    // With a null argument fflush writes out the pending data of every open stdio output stream,
    // not just standard output.
    if (req->flushToServer != 0) fflush(nullptr);
}

// Ends the page that PrintHead began: elapsed time, maker lines, the optional extra footer and
// then the closing tags. The small font opened here is closed by WriteMakerLines, so the extra
// footer is outside it.
void PrintFooter(const ReportRequest* req, int32_t elapsedSeconds) {
    OutText("\n\n<p><hr noshade><p>\n\n");
    OutText("<font size=\"-1\">");

    // A clock set back during the run must not show as 59:59.
    time_t elapsed = elapsedSeconds > 0 ? static_cast<time_t>(elapsedSeconds) : 0;
    // The duration is treated as a moment that many seconds after the epoch, so that strftime can
    // split it: 125 seconds gives 02:05. It has to be gmtime_r, since local time would add the
    // zone's offset; at five and a half hours east the same 125 seconds would read 32:05.
    struct tm broken;
    char timing[256];
    if (gmtime_r(&elapsed, &broken) == nullptr ||
        strftime(timing, sizeof timing,
                 "Time required to generate report = %M:%S (minutes:seconds).<br>\n",
                 &broken) == 0) {
        // If the conversion fails, the timing line is left out and the rest of the foot is written
        // as usual.
        timing[0] = '\0';
    }
    OutText(timing);

    WriteMakerLines();
    // Null means that no footer is configured; then the two marking comments are left out as well.
    if (req->extraFooter != nullptr) {
        // HTML of the installation's own, written as given.
        OutText("<!-- Begin extra footer -->\n");
        OutText(req->extraFooter);
        OutText("\n<!-- End extra footer -->\n");
    }
    OutText("\n</body>\n\n");
    OutText("</html>\n");
}

// Plain text for a terminal, with no HTML frame. The table is written with OutText, not as a
// format, so its lines are shown literally.
void CommandLineHelp() {
    static const char* const kHelp[] = {
        "Syntax: tallywhirl param1=val1[,val2] param2=val1[,val2] ...\n\n",
        "  Required Parameters:\t\t\n\n",
        "   username=\"user\"\t\n",
        "   find=path\t\t\t\t\n",
        "   date=MMDDYYY,MMDDYYYY\n\n",
        "  Reports:\t\t\n\n",
        "   requests=1[,#top[,#greater]] [showquery=1] referrers=1[,#top[,#greater]]\n",
        "   search=1[,#top[,#greater]]                 browsers=1[,#top[,#greater]]\n",
        "   badurls=1[,#top[,#greater]]                badreferrers=1[,#top[,#greater]]\n",
        "   domains=1[,#top[,#greater]]                domaintypes=1[,#top[,#greater]]\n",
        "   hitsperdayofweek=1                         hitsperhour=1\n",
        "   dailytotals=1\t\n\n",
        "  Optional Parameters:\t\t\n\n",
        "   password=\"pwd\"\t\t\n",
        "   filter_domains=domain[,domain[,...]]    filter_filetypes=type[,type[,...]]\n",
        "   find_pattern=1                          find_casesensitive=1 \n",
        "   subdirs=1                               DNSLookupEnabled=1  \n",
        "   AuthRealm=realm                         AuthUser=user\t\t\n",
        "   search_casesensitive=1                  AuthUser=user\t\t\n",
        "\n",
        "Example: \n\n",
        "   tallywhirl username=sample find=/ subdirs=1 date=01011998,12311998 \n",
        "              requests=1,10 referrers=1,10, search=1,10 > report.htm \n",
        "\n",
    };
    OutF("%s %s\n\n", kProduct, kVersion);
    for (const char* line : kHelp) OutText(line);
}

// One set of facts in two forms: plain text for a run from a shell, otherwise a full HTML page.
// env must not be null, as it is read without a check; req is not used.
void AboutPage(const ReportRequest* req, const CgiEnvironment* env) {
    (void)req;
    struct utsname sys;
    // If uname fails, sys holds nothing usable, so both forms leave out the system lines and still
    // show the rest.
    int haveSys = uname(&sys) == 0;

    if (env->commandLine != 0) {
        OutF("\n%s %s build %i\n", kProduct, kVersion, kBuild);
        OutF("    Platform:        \t%s\n", kPlatform);
        if (haveSys) {
            OutF("    Operating system:\t%s\n", sys.sysname);
            OutF("    Release:         \t%s\n", sys.release);
            OutF("    Processor:       \t%s\n", sys.machine);
            OutF("    Version:         \t%s\n", sys.version);
            OutF("    Node:            \t%s\n", sys.nodename);
        }
        OutText("    Product information is available at our web site:\n\n");
        OutF("\t%s/products/tallywhirl/\n\n", kMakerSiteUrl);
        // The shell form names the argument to type, while the HTML form links to the same page as
        // "?credits". CreditsPage points back here in the same two ways.
        OutF("\nTo view program credits type:  %s credits\n", env->SCRIPT_NAME);
        return;
    }

    OutText("<html>\n");
    OutText("<head>\n");
    OutF("<title>About %s Version %s</title>\n", kProduct, kVersion);
    OutText("</head>\n\n\n\n\n");
    OutText("<body>\n");
    OutF("<h2>%s %s build %i</h2>\n", kProduct, kVersion, kBuild);
    OutF("<b>Platform:</b> %s<br>\n", kPlatform);
    if (haveSys) {
        // The two arrays are matched by position, so a label and its value must be added or moved
        // together. The loop takes its count from labels, and a shorter values array would be read
        // past its end.
        const char* const labels[] = {"Operating system", "Release", "Processor", "Version",
                                      "Node"};
        const char* const values[] = {sys.sysname, sys.release, sys.machine, sys.version,
                                      sys.nodename};
        for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
            OutF("<b>%s:</b> ", labels[i]);
            // These strings come from the running system and not from this program, so they are
            // escaped; the labels are constants and are not.
            OutHtml(values[i]);
            OutText("<br>\n");
        }
    }
    OutText("Product information is available at our ");
    OutF("<a href=\"%s/products/tallywhirl/\" target=\"_blank\">web site</a>", kMakerSiteUrl);
    OutText(".<p>\n");
    OutText("<a href=\"");
    OutHtml(env->SCRIPT_NAME);
    OutText("?credits\">View program credits</a>\n\n");
    OutText("\n</body>\n\n");
    OutText("</html>\n");
}

// Mirrors AboutPage: a plain text list that returns early for a shell run, otherwise an HTML page.
// Here too env must not be null and req is not used.
void CreditsPage(const ReportRequest* req, const CgiEnvironment* env) {
    (void)req;
    if (env->commandLine != 0) {
        OutF("\n%s %s: Credits\n", kProduct, kVersion);
        OutText("  Developers\n");
        for (const char* name : kDevelopers) OutF("    - %s\n", name);
        OutText("  Special thanks to\n");
        for (const char* name : kThanks) OutF("    - %s\n", name);
        OutText("\n");
        OutF("To see version information type: %s about\n\n", env->SCRIPT_NAME);
        return;
    }

    OutText("<html>\n\n");
    OutText("<head>\n");
    OutF("<title>%s: Credits</title>\n", kProduct);
    OutText("</head>\n\n\n\n\n");
    OutText("<body>\n\n");
    OutF("<h2>%s %s Credits</h2>\n", kProduct, kVersion);
    OutText("<b>Developers</b><br>\n");
    OutText("<ul>\n");
    for (const char* name : kDevelopers) OutF("%s<br>\n", name);
    OutText("</ul><p>\n");
    OutText("<b>Special thanks to</b><br>\n");
    OutText("<ul>\n");
    for (const char* name : kThanks) OutF("%s<br>\n", name);
    OutText("</ul><p>\n");
    OutText("<a href=\"");
    OutHtml(env->SCRIPT_NAME);
    OutText("?about\">Version information</a>\n\n");
    OutText("</body>\n");
    OutText("</html>\n");
}

// Shows the configuration file as it is on disk at this moment, opened afresh from
// req->configFile. The switch is checked before the file's name or content is written, so a
// disabled page reveals neither.
void RemoteDebug(const ReportRequest* req, const CgiEnvironment* env) {
    (void)env;
    OutText("<html>\n");
    OutText("<head>\n");
    OutF("<title>%s %s: Remote Debugging</title>\n", kProduct, kVersion);
    OutText("</head>\n\n\n\n\n");
    OutText("<body>\n");
    if (req->remoteDebugEnabled == 0) {
        OutText("Remote debugging not enabled.<p>\n");
        return;
    }
    OutText("Configuration filename=");
    OutHtml(req->configFile);
    OutText("<p>\n");
    // Binary mode, because WriteConfigLines deals with both '\r' and '\n' itself and passes the
    // bytes on unchanged apart from escaping and masking.
    FILE* file = fopen(req->configFile, "rb");
    if (file == nullptr) {
        OutText("Error! Could not open the configuration file!<p>\n");
        return;
    }
    OutText("File opened successfully; data follows immediately:<p>\n\n");
    // Only reads from the stream; opening and closing it remain the job of this function.
    WriteConfigLines(file);
    fclose(file);
    OutText("\nEnd of file.\n");
    OutText("</body>\n</html>\n");
}

// The maker lines shared by the error page and the report foot; the caller
// has opened the small font.
static void WriteMakerLines() {
    // Directly usable in OutF without escaping, since the values are compile-time constants. The
    // last call closes the caller's font element, so each caller must open exactly one before
    // calling.
    OutText("This report was generated by ");
    OutF("<a href=\"%s/\" target=\"_blank\">%s</a>", kMakerSiteUrl, kMakerName);
    OutF(" <a href=\"%s/products/tallywhirl/\" target=\"_blank\">%s</a>", kMakerSiteUrl, kProduct);
    OutF(" version %s (%s).<br>\n", kVersion, kPlatform);
    OutText("<p>\n</font>\n");
}

// The numbered entry: the log line first, then the texts that close the
// heading and explain the error. A number without an entry writes nothing.
static void WriteErrorEntry(int number, const CgiEnvironment* env, const ReportRequest* req) {
    // Used by the entries whose log line names a request or environment value (2, 9 and 10); the
    // others log a fixed text. The values go in raw because LogError replaces control characters,
    // while the page's own copies of them go through OutHtml.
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
            // The host and the name that was typed, never the password.
            FormatText(message, "Unauthorized access from '%s' with username='%s'",
                       env->REMOTE_HOST, req->username);
            // Only the log receives the host and the typed name; the page for this error repeats
            // neither. Nor does it say whether the name or the password was wrong, so a visitor
            // cannot learn from it which accounts exist.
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
            // kProductBlank carries its own space, so "Edit the %sconfiguration file" becomes
            // "Edit the Tallywhirl configuration file". With an empty string in its place the
            // sentence would still be spaced correctly, which plain kProduct could not offer.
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
            // This page names the passwords file, the user and, further down, the configuration
            // file. Each of these is a run-time string and is escaped where it is written.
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
            // The access log pattern is optional. When it is set, both patterns are named and the
            // sentence goes on in the plural ("these parameters are"); otherwise only "logs" is
            // named and the singular follows. Both branches end so that "incorrectly specified"
            // continues the sentence.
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

// Names compared for masking: blanks around them do not count, nor the
// comment marks before a line's key, so that a commented-out account line
// or a mistyped key still hides its password.
static int IsMaskName(const char* name, size_t len, const char* want, int lineKey) {
    size_t start = 0;
    // The bound is tested first, so a name made up of blanks alone stops with start equal to len
    // and is compared as an empty name. Comment marks are skipped only for a line's key; in an
    // item name '#' counts as part of the name.
    while (start < len && (name[start] == ' ' || name[start] == '\t' ||
                           (lineKey && (name[start] == '#' || name[start] == ';')))) {
        start++;
    }
    while (len > start && (name[len - 1] == ' ' || name[len - 1] == '\t')) len--;
    size_t wantLen = strlen(want);
    // The lengths must agree before the bytes are compared, since name has no terminating NUL and
    // a prefix must not count as a match: "passwords" is not "password". For the key "# Password "
    // of 11 bytes, start becomes 2 and len 10, which leaves 8 bytes that match regardless of case.
    return len - start == wantLen && strncasecmp(name + start, want, wantLen) == 0;
}

// Streams the configuration file to the page, escaped, byte for byte except
// that password values become eight asterisks: the value of a line whose
// key is password, and the value of every password item of an account line
// (items end at ';'). Works on blocks, so a line of any length is masked.
static void WriteConfigLines(FILE* file) {
    // The current state, with name and nameLen, is all that is remembered about a line. A line
    // break returns to kKey from each of the states.
    enum State {
        kKey,        // before the first '=' of a line
        kEchoLine,   // rest of a global line, shown
        kMaskLine,   // rest of a password line, hidden
        kItemName,   // account line: name of an item
        kItemValue,  // account line: value of an item, shown
        kItemMask,   // account line: value of a password item, hidden
    };
    constexpr size_t kNameKeep = 32;  // longer names are neither user nor password
    // A copy of the name's bytes, separate from block, so that a key or item name split between
    // two reads is still compared whole. It is not NUL-terminated; nameLen says how much of it is
    // valid.
    char name[kNameKeep];
    size_t nameLen = 0;
    State state = kKey;
    char block[8192];
    size_t got;
    // The state and the collected name are declared outside this loop and carry over from block to
    // block; only runStart begins anew. A count of 0 ends the loop at the end of the file and also
    // after a read error.
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        // Bytes that are shown are not written one at a time: they gather from runStart up to i
        // and go out in one call when a password value begins or the block ends.
        size_t runStart = 0;  // start of the bytes still to be written
        for (size_t i = 0; i < got; i++) {
            char c = block[i];
            if (c == '\r' || c == '\n') {
                // After a hidden value the shown run resumes at the line break itself, so the
                // break still appears and the next line stays separate. In the other states the
                // run simply continues across it. A "\r\n" pair comes through here twice, and the
                // second pass changes nothing.
                if (state == kMaskLine || state == kItemMask) runStart = i;
                state = kKey;
                nameLen = 0;
                continue;
            }
            switch (state) {
                case kKey:
                case kItemName:
                    if (c == '=') {
                        // Noted before state changes below, because the choice between hiding the
                        // whole line and hiding one item depends on which name has just ended.
                        int lineKey = state == kKey;
                        int isPassword = IsMaskName(name, nameLen, "password", lineKey);
                        if (isPassword) {
                            // Writes what was pending up to and including the '=', then the mask,
                            // and moves runStart past the '='. In "user=joe;password=abc;logs=x"
                            // the second '=' is at index 17, so 18 bytes go out before the
                            // asterisks.
                            OutHtmlLen(block + runStart, i + 1 - runStart);
                            OutText(kMask);
                            runStart = i + 1;
                            state = lineKey ? kMaskLine : kItemMask;
                        } else if (lineKey) {
                            // A "user" key makes the line an account line, whose first value is
                            // the account's name and is followed by items. With a different key
                            // the rest of the line is shown without looking for items, so a ';' in
                            // it has no meaning.
                            state = IsMaskName(name, nameLen, "user", 1) ? kItemValue : kEchoLine;
                        } else {
                            state = kItemValue;
                        }
                    } else if (c == ';' && state == kItemName) {
                        // An item without '=' ends here and its name is dropped, so that it does
                        // not run into the next one: in "subdirs;password=x" the name compared is
                        // "password". While a line's key is being read, ';' is instead collected
                        // like other characters, and IsMaskName skips it at the front.
                        nameLen = 0;
                    } else if (nameLen < kNameKeep) {
                        name[nameLen++] = c;
                    } else {
                        nameLen = kNameKeep;
                    }
                    break;
                case kItemValue:
                    // Only ';' or a line break ends a shown value. A further '=' is part of it, so
                    // "url=/a?password=b" is one item called url.
                    if (c == ';') {
                        state = kItemName;
                        nameLen = 0;
                    }
                    break;
                case kItemMask:
                    if (c == ';') {
                        // The shown run resumes at the ';' itself, which keeps the items visibly
                        // separate. In the example with "password=abc" at index 9, the hidden
                        // bytes are 18 to 20 and output resumes at 21.
                        runStart = i;
                        state = kItemName;
                        nameLen = 0;
                    }
                    break;
                // Only a line break leaves these two states. For a line whose key is password this
                // means that a ';' does not end the value: of "password=a;b" nothing after the '='
                // is shown.
                case kEchoLine:
                case kMaskLine:
                    break;
            }
        }
        // A block may end within a hidden value; moving runStart to the end discards those bytes.
        // If "password=ab" ends one block and "cd" with a line break starts the next, the first
        // writes nothing after the mask, and the second resumes at its index 2, the line break.
        if (state == kMaskLine || state == kItemMask) runStart = got;
        // Writes out the rest of the block before the buffer is filled again, since runStart
        // refers to positions in this block only.
        if (got > runStart) OutHtmlLen(block + runStart, got - runStart);
    }
}

}  // namespace tw
