// The report's frame around the sections: the header table, the summary row
// of a table, the navigation bar, the end of a section and the size suffix.
#include "report/report_header.h"

#include <cstring>
#include <ctime>

#include "analysis/list.h"
#include "classify/browser.h"
#include "common/number.h"
#include "common/output.h"
#include "common/text.h"
#include "logsource/log_source.h"

namespace tw {

static constexpr int kDateRangeSize = 20;
static constexpr int kReportDateSize = 100;

static int32_t gHits_Browsers = 0;
static time_t ReportStartTime = 0;

static void FormatRangeDate(char* out, size_t size, const char* date, int dateFormat);

void ReportReset() {
    gHits_Browsers = 0;
    ReportStartTime = 0;
}

void SetBrowserHits(int32_t browserHits) {
    gHits_Browsers = browserHits;
}

void SetReportStartTime(time_t started) {
    ReportStartTime = started;
}

static void WriteHeaderRow(const char* label, const char* value) {
    OutF("<td width=\"50%%\"><b>%s</b></td><td width=\"50%%\">", label);
    OutHtml(value);
    OutText("</td>");
}

void DisplayHeader(const ReportRequest* req, int32_t hits, SuperLong bytes) {
    int dateFormat = static_cast<int>(LogSourceGetDateFormat());
    char reportDate[kReportDateSize];
    struct tm now;
    time_t started = ReportStartTime;
    localtime_r(&started, &now);
    if (strftime(reportDate, sizeof reportDate,
                 dateFormat == 3 ? "%B %d, %Y at %I:%M %p" : "%d %B %Y at %H:%M (%I:%M %p)",
                 &now) == 0)
        reportDate[0] = '\0';
    char rangeStart[kDateRangeSize];
    char rangeEnd[kDateRangeSize];
    FormatRangeDate(rangeStart, sizeof rangeStart, req->dateStart, dateFormat);
    FormatRangeDate(rangeEnd, sizeof rangeEnd, req->dateEnd, dateFormat);

    if (req->extraHeader != nullptr) {
        OutText("<!-- Begin extra header -->\n");
        OutText(req->extraHeader);
        OutText("\n<!-- End extra header -->\n");
    }
    OutText("\n\n<center><table border=1 cellspacing=0 cellpadding=4>\n");
    OutText("<tr>\n<td width=\"50%\" bgcolor=\"#CCCCCC\" align=\"center\" valign=\"center\">");
    OutF("<img src=\"%s/tw15-reg.gif\" width=\"278\" height=\"75\" border=0 alt=\"%s\">",
         req->tallywhirlPath, "Tallywhirl Logo");
    OutF(
        "</td>\n<td width=\"50%%\" bgcolor=\"#CCCCCC\"><center><font color=\"#000000\" "
        "size=\"+2\"><i>%s</i></font>\n",
        "Quorvane Software Tallywhirl");
    OutText("<br>\n<font color=\"#000000\" size=\"+2\">");
    OutHtml(req->title);
    OutText("</font><br>\n");
    OutText("<font color=\"#000000\" size=\"+1\">");
    OutHtml(req->homeUrl);
    OutText("</font></td>\n");
    OutText("</tr>\n<tr>\n<td colspan=2>\n<table width=\"100%\" border=0>\n");

    OutText("<tr>\n");
    WriteHeaderRow("URL Analyzed:", req->findPath);
    OutText("\n</tr>\n");
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Date Range Analyzed:</b></td><td width=\"50%%\">%s - %s</td>\n",
         rangeStart, rangeEnd);
    OutText("</tr>\n");
    if (req->authRealm[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("For Authenticated Realm:", req->authRealm);
        OutText("</tr>\n");
    }
    if (req->authUser[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("For Authenticated User:", req->authUser);
        OutText("</tr>\n");
    }
    if (req->filterDomains[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("Ignore Requests from Domains:", req->filterDomains);
        OutText("</tr>\n");
    }
    if (req->filterFileTypes[0] != '\0') {
        OutText("<tr>\n");
        WriteHeaderRow("Omit Requests for Files with Extensions:", req->filterFileTypes);
        OutText("</tr>\n");
    }
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Date of Report:</b></td><td width=\"50%%\">%s</td>\n", reportDate);
    OutText("</tr>\n");

    if (LogSourceLogsInRange() == 0) {
        OutText(
            "<tr>\n<td colspan=2><hr><font color=red><b>No log files found containing date "
            "range specified. ");
        OutText(
            "Please go back to the Report Request Form and try a different date "
            "range.</b></font>\n</td>\n</tr>\n");
    } else {
        char number[kCommasSize];
        FormatWithCommas(number, hits, 0, 0);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>HTTP Requests:</b></td><td width=\"50%%\">%s</td>\n", number);
        OutText("</tr>\n");
        FormatWithCommas(number, 0, bytes.high, bytes.low);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>HTTP Bytes Served:</b></td><td width=\"50%%\">%s", number);
        PrintMbGbSuffix(bytes.high, bytes.low);
        OutText("</td>\n</tr>\n");
        SuperLong read = LogSourceGetTotalLogBytesRead();
        FormatWithCommas(number, 0, read.high, read.low);
        OutText("<tr>\n");
        OutF("<td width=\"50%%\"><b>Log Bytes Read:</b></td><td width=\"50%%\">%s", number);
        PrintMbGbSuffix(read.high, read.low);
        OutText("</td>\n</tr>\n");

        int dropped = 0;
        for (CountListInfo* info = FirstListInfo(); info != nullptr; info = info->next)
            if (info->dropped != 0) dropped = 1;
        if (req->smartMemoryEnabled && dropped) {
            OutText("<tr><td colspan=2><hr></td></tr>");
            OutText("<tr>\n");
            OutText(
                "<td width=\"50%\" valign=\"top\"><font color=red><b>Warning:</b></font> "
                "Processing this report required more memory than was available. The "
                "results for the following reports may not be accurate after the top few "
                "results.</td>\n");
            OutText("<td width=\"50%\">");
            for (CountListInfo* info = FirstListInfo(); info != nullptr; info = info->next) {
                if (info->dropped == 0) continue;
                OutHtml(info->name);
                OutText("<br>\n");
            }
            OutText("</td>\n</tr>\n");
        }
    }
    OutText("</table>\n");
    OutText("</td>\n</tr>\n");
    OutText("</table>\n</center><p>\n");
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
            gHits_Browsers != 0 ? static_cast<double>(NavCount()) / gHits_Browsers * 100.0 : 0.0;
        double msie =
            gHits_Browsers != 0 ? static_cast<double>(MsieCount()) / gHits_Browsers * 100.0 : 0.0;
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

void PrintMbGbSuffix(uint32_t billions, uint32_t units) {
    double value = SuperLongToDouble(billions, units);
    if (value < 524288.0) return;
    if (value < 1073741824.0)
        OutF(" (%0.1f MB)", value / 1048576.0);
    else
        OutF(" (%0.1f GB)", value / 1073741824.0);
}

static void FormatRangeDate(char* out, size_t size, const char* date, int dateFormat) {
    // The date is MMDDYYYY; a shorter text is padded so that every position
    // read below exists.
    char d[9];
    memset(d, '0', 8);
    d[8] = '\0';
    size_t len = strnlen(date, 8);
    memcpy(d, date, len);
    switch (dateFormat) {
        case 1:
            FormatTextN(out, size, "%c%c/%c%c/%s", d[2], d[3], d[0], d[1],
                        date + (len >= 4 ? 4 : len));
            break;
        case 2:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[2], d[3], d[4], d[5], d[6], d[7], d[0],
                        d[1]);
            break;
        case 4:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[0], d[1], d[4], d[5], d[6], d[7], d[2],
                        d[3]);
            break;
        case 5:
            FormatTextN(out, size, "%c%c%c%c/%c%c/%c%c", d[4], d[5], d[6], d[7], d[2], d[3], d[0],
                        d[1]);
            break;
        case 6:
            FormatTextN(out, size, "%c%c%c%c/%c%c/%c%c", d[4], d[5], d[6], d[7], d[0], d[1], d[2],
                        d[3]);
            break;
        default:
            FormatTextN(out, size, "%c%c/%c%c/%s", d[0], d[1], d[2], d[3],
                        date + (len >= 4 ? 4 : len));
            break;
    }
}

}  // namespace tw
