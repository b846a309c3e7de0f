// The parts every section of the report shares: the head with its title
// and description cell, the summary row of a table, the end of a section
// and the navigation bar between sections.
#include "report/section_frame.h"

#include <cstring>

#include "classify/browser.h"
#include "common/output.h"
#include "common/text.h"

namespace tw {

// The base of the brand shares. Process-wide because the driver sets it
// from its counts just before the browser section, whose summary row is
// written three calls further down; SectionFrameReset clears it.
static int32_t mBrowserHits = 0;

void SetBrowserHits(int32_t browserHits) {
    mBrowserHits = browserHits;
}

void SectionFrameReset() {
    mBrowserHits = 0;
}

void WriteSectionHead(const char* anchor, const char* color, const char* title, int colspan) {
    char span[24] = "";
    if (colspan > 0) FormatText(span, " colspan=%d", colspan);
    OutF("\n<p><a name=\"%s\"></a><hr noshade><p>\n", anchor);
    OutText("<center><table border=1 width=\"80%\" cellspacing=0>\n");
    OutText("<tr>\n");
    OutF("<td%s bgcolor=\"%s\" align=\"center\"><font size=\"+1\"><b>%s</b></font></td>\n", span,
         color, title);
    OutText("</tr>\n");
    OutText("<tr>\n");
    OutF("<td%s bgcolor=\"%s\">", span, color);
}

void EndReportSection(const ReportRequest* req) {
    OutText("</table></center><p>");
    OutputJumpBar(req);
    if (req->flushToServer) OutFlush();
}

void ReportSummary(int32_t distinct, int32_t top, int32_t topIsPercent, int32_t greater,
                   const char* color, const char* noun) {
    if (distinct == 0) return;
    int countOnly = top == -1 && greater == -1;
    int allShown = (top <= 0 && greater <= 1) || (distinct <= top && !topIsPercent) ||
                   (topIsPercent && top >= 100);
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\" width=\"10%%\"><b>Summary:</b></td>\n", color);
    OutF("<td colspan=%c bgcolor=\"%s\">", strcmp(noun, "phrases") == 0 ? '1' : '2', color);
    if (!countOnly && !allShown) {
        OutText("This report shows");
        if (top > 0) {
            OutF(" the top %d", static_cast<int>(top));
            if (topIsPercent) OutText("% of");
        } else {
            OutText(" all");
        }
        OutF(" %s", noun);
        if (greater > 1)
            OutF(" with at least %d requests.", static_cast<int>(greater));
        else
            OutText(" requested.");
        OutText("<br>\n");
    }
    OutF("<b>%ld</b> distinct %s were found.", static_cast<long>(distinct), noun);
    if (allShown && !countOnly) OutText("  All are shown in the report.");
    if (strcmp(noun, "browsers") == 0) {
        double nav =
            mBrowserHits != 0 ? static_cast<double>(NavCount()) / mBrowserHits * 100.0 : 0.0;
        double msie =
            mBrowserHits != 0 ? static_cast<double>(MsieCount()) / mBrowserHits * 100.0 : 0.0;
        if (nav < 1) nav = 0;
        if (msie < 1) msie = 0;
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Netscape "
            "Navigator-brand browsers.",
            static_cast<long>(NavCount()), nav);
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Microsoft "
            "Internet Explorer.",
            static_cast<long>(MsieCount()), msie);
    }
    OutText("</td>\n");
    OutText("</tr>\n");
}

void OutputJumpBar(const ReportRequest* req) {
    struct JumpLink {
        int on;
        const char* link;
    } links[] = {
        {req->requests.enabled, "<a href=\"#urls\">URLs</a> "},
        {req->referrers.enabled, "<a href=\"#referrers\">Referrers</a>\n"},
        {req->search.enabled, "<a href=\"#search\">Search Phrases</a>\n"},
        {req->browsers.enabled, "<a href=\"#browsers\">Browsers</a>\n"},
        {req->badUrls.enabled, "<a href=\"#badurls\">Bad URLs</a>\n"},
        {req->badReferrers.enabled, "<a href=\"#badreferrers\">Bad Referrers</a>\n"},
        {req->domains.enabled, "<a href=\"#domains\">Domains</a>\n"},
        {req->domainTypes.enabled, "<a href=\"#networks\">Domain Types</a>\n"},
        {req->dailyTotals, "<a href=\"#daily\">Daily Totals</a>\n"},
        {req->hitsPerDayOfWeek, "<a href=\"#weekly\">Hits Per Day of Week</a>\n"},
        {req->hitsPerHour, "<a href=\"#hourly\">Hits Per Hour</a>\n"},
    };
    int on = 0;
    for (const JumpLink& l : links)
        if (l.on) on++;
    if (on < 2) return;
    OutText("<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b>");
    int written = 0;
    for (const JumpLink& l : links) {
        if (!l.on) continue;
        // The separator is the Windows-1252 bullet, as a single byte.
        if (written++ > 0) OutText(" \x95 ");
        OutText(l.link);
    }
    OutText("</b></font></center><p>");
}

}  // namespace tw
