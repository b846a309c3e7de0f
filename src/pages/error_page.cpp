// The numbered error pages: each logs its line, explains the error and ends
// the request. The texts are the entries of error_texts.cpp; this file
// writes the frame around them and fills their placeholders.
#include "pages/error_page.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "common/text.h"
#include "config/param.h"
#include "pages/cgi_head.h"
#include "pages/error_data.h"
#include "pages/error_log.h"
#include "pages/error_texts.h"
#include "pages/frame.h"
#include "pages/modern_frame.h"
#include "pages/product.h"
#include "pages/shell_error.h"

namespace tw {

// What a placeholder of an entry stands for.
struct Filling {
    const char* text;
    bool outside;  // from the form, the environment or a file: escaped in a page
    bool nested;   // a template of its own, filled in turn
};

static void WritePageHead(int number, const ReportRequest* req);
[[noreturn]] static void EndAsData(int number, const ErrorEntry* entry, const CgiEnvironment* env,
                                   ReportRequest* req);
static void LogEntry(const ErrorEntry* entry, const CgiEnvironment* env, const ReportRequest* req);
static void WriteExplanation(const char* text, const CgiEnvironment* env, const ReportRequest* req);
static void WriteHelpAndFoot(const CgiEnvironment* env);
static void WriteModernPageHead(int number, const ReportRequest* req);
static void WriteModernHelpAndFoot(const CgiEnvironment* env);
static void WriteAdminLink(const CgiEnvironment* env);
[[noreturn]] static void EndRequest(int number, const CgiEnvironment* env, ReportRequest* req);
static Filling FillingOf(const char* name, size_t len, const CgiEnvironment* env,
                         const ReportRequest* req);

void ServerError(int number, const CgiEnvironment* env, ReportRequest* req) {
    // A module deep in the analysis may hold no environment; the page is
    // still complete, with empty values.
    static const CgiEnvironment kNoEnv = {};
    static ReportRequest noRequest = {};
    if (env == nullptr) env = &kNoEnv;
    if (req == nullptr) req = &noRequest;

    // A number without an entry leaves the heading open and explains
    // nothing; the help line follows at once.
    const ErrorEntry* entry = FindErrorEntry(number);
    if (req->output != OutputFormat::kHtml) EndAsData(number, entry, env, req);
    WriteCgiHead(req, env, OutputFormat::kHtml, kHttpOk);
    const bool modern = req->style == PageStyle::kModern;
    if (modern)
        WriteModernPageHead(number, req);
    else
        WritePageHead(number, req);
    if (entry != nullptr) {
        LogEntry(entry, env, req);
        OutText(entry->heading);
        OutText(modern ? "</h1>\n<div class=\"explanation\">\n" : "</h2>\n\n");
        WriteExplanation(entry->explanation, env, req);
        if (modern) OutText("</div>\n");
    } else if (modern) {
        OutText("</h1>\n");
    }
    if (modern)
        WriteModernHelpAndFoot(env);
    else
        WriteHelpAndFoot(env);
    EndRequest(number, env, req);
}

// The error in the report's data format, with the HTTP status that fits
// under CGI; the error log and the shell's line as for the page.
static void EndAsData(int number, const ErrorEntry* entry, const CgiEnvironment* env,
                      ReportRequest* req) {
    if (entry != nullptr) LogEntry(entry, env, req);
    WriteCgiHead(req, env, req->output, ErrorHttpStatus(number));
    char cause[kErrorCauseSize];
    ErrorLineCause(cause, sizeof cause, number, req);
    WriteErrorData(number, ErrorHeading(number), cause, req->output);
    EndRequest(number, env, req);
}

// From the document's start to the open heading "Tallywhirl Error #N: ".
// The logo comes from the program's own image directory, as the report's
// does: an error page makes no request to a third party and shows offline.
static void WritePageHead(int number, const ReportRequest* req) {
    OutText("<html>\n<head>\n<title>");
    OutF("%s: ", kProduct);
    OutF("Error #%d</title>\n", number);
    OutText("</head>\n\n\n\n\n");
    OutText("<body bgcolor=\"#FFFFFF\">\n");
    OutText("<img src=\"");
    OutHtml(req->tallywhirlPath[0] != '\0' ? req->tallywhirlPath : kDefaultImagePath);
    OutText("/tw15-reg.gif\" width=278 height=75 alt=\"Tallywhirl logo\"><p>\n");
    OutF("\n<h2>%s ", kProduct);
    OutF("Error #%d: ", number);
}

// The entry's line with its values as they stand, cut at the log's width.
static void LogEntry(const ErrorEntry* entry, const CgiEnvironment* env, const ReportRequest* req) {
    char message[kLogMessageSize];
    TextBuf buf = MakeTextBuf(message);
    for (const char* p = entry->logLine; *p != '\0';) {
        const char* open = strchr(p, '{');
        if (open == nullptr) {
            TextBufAppend(&buf, p);
            break;
        }
        TextBufPrintf(&buf, "%.*s", static_cast<int>(open - p), p);
        const char* close = strchr(open, '}');
        assert(close != nullptr && "an entry's placeholder is closed");
        const Filling filling =
            FillingOf(open + 1, static_cast<size_t>(close - open - 1), env, req);
        assert(!filling.nested && "a log line holds no nested template");
        TextBufAppend(&buf, filling.text);
        p = close + 1;
    }
    LogError(req, message);
}

// Writes an explanation: its own markup as it stands, outside values
// escaped, nested templates filled in place.
static void WriteExplanation(const char* text, const CgiEnvironment* env,
                             const ReportRequest* req) {
    for (const char* p = text; *p != '\0';) {
        const char* open = strchr(p, '{');
        if (open == nullptr) {
            OutText(p);
            return;
        }
        OutF("%.*s", static_cast<int>(open - p), p);
        const char* close = strchr(open, '}');
        assert(close != nullptr && "an entry's placeholder is closed");
        const Filling filling =
            FillingOf(open + 1, static_cast<size_t>(close - open - 1), env, req);
        if (filling.nested)
            WriteExplanation(filling.text, env, req);
        else if (filling.outside)
            OutHtml(filling.text);
        else
            OutText(filling.text);
        p = close + 1;
    }
}

// The help line every error page ends with, then the maker lines.
static void WriteHelpAndFoot(const CgiEnvironment* env) {
    OutText("For more help, you may want to contact the web server administrator");
    WriteAdminLink(env);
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
}

// The modern page from the document's start to the open heading. The logo
// comes from the program's own image directory: an error page makes no
// request to a third party and shows offline.
static void WriteModernPageHead(int number, const ReportRequest* req) {
    char title[64];
    FormatText(title, "%s: Error #%d", kProduct, number);
    WriteModernDocumentStart(title);
    OutText("<main class=\"error\">\n<img src=\"");
    OutHtml(ModernImagePath(req));
    OutText("/tw15-reg.gif\" width=\"278\" height=\"75\" alt=\"Tallywhirl logo\">\n");
    OutF("<h1>%s Error #%d: ", kProduct, number);
}

static void WriteModernHelpAndFoot(const CgiEnvironment* env) {
    OutText("<p>For more help, you may want to contact the web server administrator");
    WriteAdminLink(env);
    OutText(
        " and inform them of the time the error occurred and the steps you took before the "
        "error occurred.");
    OutF(
        " You can also find more details at <a href=\"%s/products/tallywhirl/support/errors/\" "
        "target=\"_blank\" rel=\"noopener\">%s/products/tallywhirl/support/errors/</a>.</p>\n"
        "</main>\n",
        kMakerSiteUrl, kMakerSiteUrl);
    WriteModernMakerFoot();
}

// " (<a href="mailto:...">...</a>)" naming the server's administrator,
// nothing when the server names none.
static void WriteAdminLink(const CgiEnvironment* env) {
    if (env->SERVER_ADMIN[0] == '\0') return;
    OutText(" (<a href=\"mailto:");
    OutHtml(env->SERVER_ADMIN);
    OutText("\">");
    OutHtml(env->SERVER_ADMIN);
    OutText("</a>)");
}

static void EndRequest(int number, const CgiEnvironment* env, ReportRequest* req) {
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

static Filling FillingOf(const char* name, size_t len, const CgiEnvironment* env,
                         const ReportRequest* req) {
    struct Named {
        const char* name;
        Filling filling;
    };
    const Named kNamed[] = {
        {"user", {req->username, true, false}},
        {"config", {req->configFile, true, false}},
        {"passwords", {req->userPasswords, true, false}},
        {"logs", {req->logs, true, false}},
        {"accesslog", {req->accessLog, true, false}},
        {"client",
         {env->REMOTE_HOST[0] != '\0' ? env->REMOTE_HOST : env->REMOTE_ADDR, true, false}},
        {"product", {kProductBlank, false, false}},
        {"site", {kMakerSiteUrl, false, false}},
        {"unmatched", {UnmatchedLogsSentence(req->accessLog[0] != '\0'), false, true}},
    };
    for (const Named& named : kNamed) {
        if (strlen(named.name) == len && strncmp(named.name, name, len) == 0) return named.filling;
    }
    assert(false && "an entry names a known placeholder");
    return Filling{"", false, false};
}

}  // namespace tw
