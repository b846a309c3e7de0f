// The flow of one request, from the CGI environment to the last byte of the
// page.
#include "request/request_flow.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "analysis/run_analysis.h"
#include "common/output.h"
#include "common/text.h"
#include "config/config_file.h"
#include "config/param.h"
#include "config/password_check.h"
#include "config/request_checks.h"
#include "config/shell_words.h"
#include "pages/cgi_head.h"
#include "pages/error_page.h"
#include "pages/frame.h"
#include "pages/info_pages.h"
#include "pages/remote_debug.h"
#include "pages/shell_error.h"
#include "report/report_data.h"
#include "report/report_page.h"
#include "request/cgi_form.h"

namespace tw {

// Room for the longest pair the parameter table looks at: 243 characters
// of name, "=", 243 of value.
static constexpr int kPairSize = 2 * (kFieldSize - 1) + 2;

static SpecialPage SpecialPageOf(const char* word);
static int ApplyForm(ReportRequest* req, CgiEnvironment* env, int argc, char** argv);
static int AnswerHelpWords(ReportRequest* req, CgiEnvironment* env, int argc, char** argv,
                           int* status);
static void ServeSpecialPage(ReportRequest* req, CgiEnvironment* env);
static int ServeReport(ReportRequest* req, CgiEnvironment* env, int accountFound);

void initialize(ReportRequest* req, CgiEnvironment* env) {
    memset(req, 0, sizeof *req);
    CopyText(req->configFile, "tallywhirl.conf");
    req->startYear = 1900;
    req->endYear = 1900;
    req->smartMemoryEnabled = 1;
    req->smartMemoryKeepEntries = 100;
    req->smartMemoryReclaimSize = 1000;
    req->extraFooter = nullptr;
    req->extraHeader = nullptr;
    memset(env, 0, sizeof *env);
}

int RunTallywhirl(int argc, char** argv) {
    ReportRequest req;
    CgiEnvironment env;
    initialize(&req, &env);
    GetEnv(&env);
    int status = 0;
    if (AnswerHelpWords(&req, &env, argc, argv, &status)) return status;
    if (env.QUERY_STRING[0] != '\0') {
        SpecialPage page = SpecialPageOf(env.QUERY_STRING);
        if (page != SpecialPage::kReport) req.specialPage = page;
    }
    if (req.specialPage == SpecialPage::kReport && EqualNoCase(env.REQUEST_METHOD, "GET"))
        ServerError(1, &env, &req);

    // From a shell the environment may name the configuration; a config=
    // word still beats it.
    const char* named = getenv("TALLYWHIRL_CONFIG");
    if (env.commandLine && named != nullptr && named[0] != '\0') {
        CopyText(req.configFile, named);
        req.configNamed = 1;
    }
    const int applied = ApplyForm(&req, &env, argc, argv);
    if (applied <= 0) {
        WriteCgiHead(&req, &env, OutputFormat::kHtml, kHttpOk);
        OutFlush();
        EndTallywhirlCleanup(&req);
        return applied < 0 ? kShellErrorStatus : 1;
    }
    const int accountFound = ParseConfigFile(&req, &env);
    if (req.specialPage != SpecialPage::kReport) {
        ServeSpecialPage(&req, &env);
        return 0;
    }
    return ServeReport(&req, &env, accountFound);
}

// A shell run without words, or with --help, -h or --version alone, is
// answered here (1, with *status); any other run goes on (0). The one word
// about, credits or remotedebug is taken as its page.
static int AnswerHelpWords(ReportRequest* req, CgiEnvironment* env, int argc, char** argv,
                           int* status) {
    if (env->QUERY_STRING[0] != '\0' || env->REQUEST_METHOD[0] != '\0') return 0;
    env->commandLine = 1;
    *status = 0;
    if (argc <= 1) {
        CopyText(env->SCRIPT_NAME, argc > 0 ? argv[0] : "tallywhirl");
        CommandLineHelp();
        OutFlush();
        EndTallywhirlCleanup(req);
        return 1;
    }
    if (argc != 2) return 0;
    CopyText(env->SCRIPT_NAME, argv[0]);
    req->specialPage = SpecialPageOf(argv[1]);
    // What every command-line tool answers; no parameter begins with '-',
    // so these words never meant anything else.
    const int help = strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0;
    if (!help && strcmp(argv[1], "--version") != 0) return 0;
    if (help)
        CommandLineHelp();
    else
        VersionLine();
    OutFlush();
    EndTallywhirlCleanup(req);
    return 1;
}

// The information pages are pages whatever format a report is asked in.
static void ServeSpecialPage(ReportRequest* req, CgiEnvironment* env) {
    WriteCgiHead(req, env, OutputFormat::kHtml, kHttpOk);
    if (req->specialPage == SpecialPage::kRemoteDebug) {
        RemoteDebug(req, env);
    } else if (req->specialPage == SpecialPage::kAbout) {
        AboutPage(req, env);
    } else if (req->specialPage == SpecialPage::kCredits) {
        CreditsPage(req, env);
    }
    OutFlush();
    EndTallywhirlCleanup(req);
}

// Access, the request's checks, then the report; the exit status.
static int ServeReport(ReportRequest* req, CgiEnvironment* env, int accountFound) {
    if (!accountFound) {
        EndTallywhirlCleanup(req);
        RefuseUnknownAccount(req, env);
    }
    ValidateSession(req, env);
    CheckParams(env, req);
    ApplyPriority(req);
    if (req->output == OutputFormat::kHtml) {
        WriteCgiHead(req, env, OutputFormat::kHtml, kHttpOk);
        PrintHead(req, env);
    } else {
        KeepDataOutputClean(req);
    }
    const int status = AnalyzeLogs(req, env);
    OutFlush();
    EndTallywhirlCleanup(req);
    return status;
}

void ApplyPriority(const ReportRequest* req) {
    if (req->priority >= 1 && req->priority <= 19) {
        int ignored = nice(req->priority);
        (void)ignored;
    }
}

int AnalyzeLogs(ReportRequest* req, CgiEnvironment* env) {
    AnalysisRun run;
    RunAnalysis(req, env, &run);
    if (req->output == OutputFormat::kHtml) {
        WriteReportPage(req, &run);
    } else {
        // After the reading: a run that finds no log answers 404.
        WriteCgiHead(req, env, req->output, kHttpOk);
        WriteReportData(req, &run);
    }
    return EndAnalysis(env, &run);
}

void KeepDataOutputClean(ReportRequest* req) {
    req->debug = 0;
    req->flushToServer = 0;
}

void EndTallywhirlCleanup(ReportRequest* req) {
    FreeExtraTexts(req);
}

// 1 about, 2 credits, 3 remote debugging, 0 anything else; any case.
static SpecialPage SpecialPageOf(const char* word) {
    if (EqualNoCase(word, "about")) return SpecialPage::kAbout;
    if (EqualNoCase(word, "credits")) return SpecialPage::kCredits;
    if (EqualNoCase(word, "remotedebug")) return SpecialPage::kRemoteDebug;
    return SpecialPage::kReport;
}

// Applies the POSTed fields, or else the command-line words, at the form's
// level. Returns 0 when memory for the body runs out, and -1 (the line said
// on standard error) for a command-line word that is not one.
static int ApplyForm(ReportRequest* req, CgiEnvironment* env, int argc, char** argv) {
    const size_t declared = ContentLength(env->CONTENT_LENGTH);
    if (declared == 0) {
        // A server may hand a CGI run its query words as arguments; those
        // come from the visitor, not from a shell.
        const ParamSource source = env->commandLine ? kShell : kCgiForm;
        for (int i = 1; i < argc; i++) {
            char why[kFieldSize * 2];
            // The one word about, credits or remotedebug names its page.
            const bool pageWord = argc == 2 && req->specialPage != SpecialPage::kReport;
            if (source == kShell && !pageWord && !CheckShellWord(argv[i], why, sizeof why)) {
                fprintf(stderr, "tallywhirl: %s\n", why);
                return -1;
            }
            CompareParam(argv[i], req, env, source);
        }
        return 1;
    }
    size_t received = 0;
    char* body = ReadFormBody(stdin, declared, &received);
    if (body == nullptr) return 0;
    // One field at a time: a body of many "&" costs no more memory than a
    // body of one field.
    FormEntry entry;
    size_t pos = 0;
    while (ParseNextFormEntry(&entry, body, received, &pos)) {
        decode(entry.name);
        decode(entry.value);
        char pair[kPairSize];
        FormatText(pair, "%s=%s", entry.name, entry.value);
        CompareParam(pair, req, env, kCgiForm);
    }
    explicit_bzero(body, received);
    free(body);
    return 1;
}

}  // namespace tw
