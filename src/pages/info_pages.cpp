// The information pages: the syntax help of a command-line run, and the
// about and credits pages in their HTML and plain-text forms.
#include "pages/info_pages.h"

#include <sys/utsname.h>

#include "common/output.h"
#include "pages/product.h"

namespace tw {

// Writes the program's descriptions of itself to the output stream: syntax help, a version line,
// and the about and credits pages. The two pages test env->commandLine first, write plain text and
// return early for a shell run, and otherwise write a whole HTML page. Each points to the other,
// as a command to type or as a link built from SCRIPT_NAME. The name lists here feed both forms of
// the credits.
static const char* const kDevelopers[] = {
    "The Tallywhirl project contributors",
};
// The loops below take their bounds from the arrays, so a new name needs no count changed. Names
// are written without escaping and appear in both forms, so an entry must read correctly as HTML
// and as plain text.
static const char* const kThanks[] = {
    "The CMake build system",      "GoogleTest", "The GNU C Library",
    "The GNU Compiler Collection", "Python",
};

static void WriteAboutText(const CgiEnvironment* env, const struct utsname* sys);
static void WriteAboutHtml(const CgiEnvironment* env, const struct utsname* sys);

void VersionLine() {
    // The command's own name, as a shell user types it.
    OutF("tallywhirl %s\n", kVersion);
}

void AboutPage(const ReportRequest* req, const CgiEnvironment* env) {
    struct utsname sys;
    const struct utsname* known = uname(&sys) == 0 ? &sys : nullptr;
    if (env->commandLine != 0) {
        WriteAboutText(env, known);
        return;
    }
    // Anyone may GET the about page without logging in: the system's
    // release, build and host name tell an attacker what to try, so a web
    // visitor sees them only where the administrator enabled remote
    // debugging.
    WriteAboutHtml(env, req->remoteDebugEnabled != 0 ? known : nullptr);
}

// Divided like AboutPage: the plain form returns before any HTML is written, and env must not be
// null.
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

// The about page of a shell run; sys null when the system did not say.
static void WriteAboutText(const CgiEnvironment* env, const struct utsname* sys) {
    OutF("\n%s %s build %i\n", kProduct, kVersion, kBuild);
    OutF("    Platform:        \t%s\n", kPlatform);
    if (sys != nullptr) {
        OutF("    Operating system:\t%s\n", sys->sysname);
        OutF("    Release:         \t%s\n", sys->release);
        OutF("    Processor:       \t%s\n", sys->machine);
        OutF("    Version:         \t%s\n", sys->version);
        OutF("    Node:            \t%s\n", sys->nodename);
    }
    OutText("    Product information is available at our web site:\n\n");
    OutF("\t%s/products/tallywhirl/\n\n", kMakerSiteUrl);
    OutF("\nTo view program credits type:  %s credits\n", env->SCRIPT_NAME);
}

// The about page of a CGI run, with the system's details when sys is not
// null; the system's words are escaped as every text that is not the
// program's own.
static void WriteAboutHtml(const CgiEnvironment* env, const struct utsname* sys) {
    OutText("<html>\n");
    OutText("<head>\n");
    OutF("<title>About %s Version %s</title>\n", kProduct, kVersion);
    OutText("</head>\n\n\n\n\n");
    OutText("<body>\n");
    OutF("<h2>%s %s build %i</h2>\n", kProduct, kVersion, kBuild);
    if (sys != nullptr) {
        OutF("<b>Platform:</b> %s<br>\n", kPlatform);
        const char* const labels[] = {"Operating system", "Release", "Processor", "Version",
                                      "Node"};
        const char* const values[] = {sys->sysname, sys->release, sys->machine, sys->version,
                                      sys->nodename};
        for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
            OutF("<b>%s:</b> ", labels[i]);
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

}  // namespace tw
