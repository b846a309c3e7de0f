// The log rows of the debugging table.
#include "pages/log_debug.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <ctime>

#include "common/output.h"

namespace tw {

// Writes, as table rows, who runs the report, which range and patterns apply, and what became of
// each listed log. LogDebugNextLogFile drives it: it takes steps from the log source until one has
// opened a log or none are left, and with debug set writes the header before the first step's row.
// A log's row is left open in its last cell and the following step closes it, so the steps have to
// be written in order with none skipped.
static void OutNameOrUnknown(const char* label, const char* name, const char* tail) {
    OutText(label);
    if (name != nullptr)
        OutHtml(name);
    else
        OutText("unknown");
    OutText(tail);
}

void WriteLogDebugHeader(int32_t first, int32_t last, const char* logsPattern,
                         const char* accessLogPattern, const LogSummaryItem* list) {
    OutText("<tr><td colspan=6>");
    struct passwd* pw = getpwuid(getuid());
    // The name is written before the next getpwuid call, which may overwrite the record pw points
    // to. An id without an account entry gives null and shows as unknown.
    OutNameOrUnknown("<b>User:</b> ", pw != nullptr ? pw->pw_name : nullptr, " / ");
    struct group* gr = getgrgid(getgid());
    OutNameOrUnknown("<b>Group:</b> ", gr != nullptr ? gr->gr_name : nullptr, "<br>");
    if (geteuid() != getuid()) {
        pw = getpwuid(geteuid());
        OutNameOrUnknown("<b>Effective User:</b> ", pw != nullptr ? pw->pw_name : nullptr, " / ");
        gr = getgrgid(getegid());
        OutNameOrUnknown("<b>Effective Group:</b> ", gr != nullptr ? gr->gr_name : nullptr, "<br>");
    }
    time_t t = first;
    OutText("<b>Range start:</b> ");
    // ctime returns a shared buffer that its next call overwrites, so each time is written out
    // before the next is converted.
    OutHtml(ctime(&t));
    OutText("<br>");
    t = last;
    OutText("<b>Range end:</b>   ");
    OutHtml(ctime(&t));
    OutText("<br>");
    OutText("<b>Log File Pattern:</b> ");
    OutHtml(logsPattern);
    OutText("<br>");
    if (accessLogPattern[0] != '\0') {
        OutText("<b>AccessLog File Pattern:</b> ");
        OutHtml(accessLogPattern);
        OutText("<br>");
    }
    OutText("</td></tr>\n");
    if (list != nullptr) {
        OutText("<tr><td colspan=6 align=center><b>Log Files Found</b></td></tr>\n");
        OutText("<tr><td align=center><b>Filename</b></td><td align=center><b>Size</b></td>");
        OutText("<td align=center><b>start</b></td>");
        OutText("<td align=center><b>end</b></td>");
        OutText("<td align=center><b>In Range</b></td>");
        OutText("<td align=center><b>Format</b></td></tr>\n");
    } else {
        OutText("<tr><td colspan=6 align=center><b>No Files Found!</b>");
    }
}

void WriteLogDebugStep(const LogStep* step) {
    if (!step->first) OutText("</td></tr>\n");
    const LogSummaryItem* item = step->item;
    // A step without an item adds no row; unless it is the first, it has still closed the row
    // before it.
    if (item == nullptr) return;
    OutText("<tr><td>");
    OutHtml(item->path);
    OutF("</td><td align=right>%llu</td>", static_cast<unsigned long long>(item->size));
    if (step->kind == kLogStepInvalid) {
        OutText(
            "<td colspan=2 align=center>invalid size or dates. probably not a log "
            "file</td><td>");
        return;
    }
    time_t t = item->firstTime;
    OutText("<td>");
    OutHtml(ctime(&t));
    OutText("</td>");
    t = item->lastTime;
    OutText("<td>");
    OutHtml(ctime(&t));
    OutText("</td>");
    if (step->kind == kLogStepInRange)
        OutText("<td align=center>YES</td><td>\n");
    else
        OutText("<td align=center>No</td><td>\n");
}

int LogDebugNextLogFile(LogSource* source, int debug) {
    LogStep step;
    for (;;) {
        int more = LogSourceNextLogItem(source, &step);
        if (debug) {
            if (step.first) {
                WriteLogDebugHeader(LogSourceRangeFirst(source), LogSourceRangeLast(source),
                                    LogSourceLogPattern(source), LogSourceAccessLogPattern(source),
                                    LogSourceLogList(source));
            }
            // Written before either return below, so logs passed over without being opened get
            // their rows too, and a closing step can end the last one.
            WriteLogDebugStep(&step);
        }
        if (!more) return 0;
        if (step.opened) return 1;
    }
}

}  // namespace tw
