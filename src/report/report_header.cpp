// The classic page's header table at the top of a report, from the model's
// header: logo, title, what was analysed, the totals and the memory
// warning; and the MB/GB suffix of its sizes.
#include "report/report_header.h"

#include <cstring>
#include <ctime>

#include "common/number.h"
#include "common/output.h"
#include "common/superlong.h"
#include "common/text.h"

namespace tw {

static void WriteExtraHeader(const ReportRequest* req);
static void WriteTitleRows(const ReportRequest* req, const ModelHeader* header);
static void WriteRequestRows(const ModelHeader* header);
static void WriteTotalsRows(const ModelHeader* header);
static void WriteMemoryWarning(const ModelHeader* header);
static void WriteLogsNotReadRow(const ModelHeader* header);
static void WriteRobotsFilterRow(const ModelHeader* header);
static void WriteHeaderRow(const char* label, const char* value);
static void WriteOptionalRow(const char* label, const char* value);

void ReportReset() {}

void DisplayHeader(const ReportRequest* req, const ModelHeader* header) {
    WriteExtraHeader(req);
    WriteTitleRows(req, header);
    WriteRequestRows(header);
    WriteLogsNotReadRow(header);
    if (header->logsInRange == 0) {
        OutText(
            "<tr>\n<td colspan=2><hr><font color=red><b>No log files found containing date "
            "range specified. ");
        OutText(
            "Please go back to the Report Request Form and try a different date "
            "range.</b></font>\n</td>\n</tr>\n");
    } else {
        WriteTotalsRows(header);
        WriteMemoryWarning(header);
    }
    OutText("</table>\n");
    OutText("</td>\n</tr>\n");
    OutText("</table>\n</center><p>\n");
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

// The administrator's own markup, unescaped by design.
static void WriteExtraHeader(const ReportRequest* req) {
    if (req->extraHeader == nullptr) return;
    OutText("<!-- Begin extra header -->\n");
    OutText(req->extraHeader);
    OutText("\n<!-- End extra header -->\n");
}

// The logo, the product, the report's title and the site, and the opening
// of the inner table that the rows below fill.
static void WriteTitleRows(const ReportRequest* req, const ModelHeader* header) {
    OutText("\n\n<center><table border=1 cellspacing=0 cellpadding=4>\n");
    OutText("<tr>\n<td width=\"50%\" bgcolor=\"#CCCCCC\" align=\"center\" valign=\"center\">");
    OutF("<img src=\"%s/tw15-reg.gif\" width=\"278\" height=\"75\" border=0 alt=\"%s\">",
         req->tallywhirlPath, "Tallywhirl Logo");
    OutF(
        "</td>\n<td width=\"50%%\" bgcolor=\"#CCCCCC\"><center><font color=\"#000000\" "
        "size=\"+2\"><i>%s</i></font>\n",
        "Quorvane Software Tallywhirl");
    OutText("<br>\n<font color=\"#000000\" size=\"+2\">");
    OutHtml(header->title);
    OutText("</font><br>\n");
    OutText("<font color=\"#000000\" size=\"+1\">");
    OutHtml(header->site);
    OutText("</font></td>\n");
    OutText("</tr>\n<tr>\n<td colspan=2>\n<table width=\"100%\" border=0>\n");
}

// What was asked for: the path, the range, the restrictions that are set
// and the date of the report.
static void WriteRequestRows(const ModelHeader* header) {
    DateOrder dateFormat = header->dateOrder;
    char rangeStart[kDateRangeSize];
    char rangeEnd[kDateRangeSize];
    FormatRangeDate(rangeStart, sizeof rangeStart, header->rangeStartText, dateFormat);
    FormatRangeDate(rangeEnd, sizeof rangeEnd, header->rangeEndText, dateFormat);
    char reportDate[kReportDateSize];
    FormatReportDate(reportDate, sizeof reportDate, header->reportTime, dateFormat);

    OutText("<tr>\n");
    WriteHeaderRow("URL Analyzed:", header->findPath);
    OutText("\n</tr>\n");
    OutText("<tr>\n");
    // The dates are checked digits by now, but they came from the request:
    // written escaped all the same.
    OutText("<td width=\"50%\"><b>Date Range Analyzed:</b></td><td width=\"50%\">");
    OutHtml(rangeStart);
    OutText(" - ");
    OutHtml(rangeEnd);
    OutText("</td>\n");
    OutText("</tr>\n");
    WriteOptionalRow("For Authenticated Realm:", header->authRealm);
    WriteOptionalRow("For Authenticated User:", header->authUser);
    WriteOptionalRow("For Virtual Host:", header->vhost);
    WriteOptionalRow("Ignore Requests from Domains:", header->filterDomains);
    WriteOptionalRow("Omit Requests for Files with Extensions:", header->filterFileTypes);
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Date of Report:</b></td><td width=\"50%%\">%s</td>\n", reportDate);
    OutText("</tr>\n");
}

static void WriteTotalsRows(const ModelHeader* header) {
    char number[kCommasSize];
    FormatWithCommas(number, header->hits, 0, 0);
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>HTTP Requests:</b></td><td width=\"50%%\">%s</td>\n", number);
    OutText("</tr>\n");
    WriteRobotsFilterRow(header);
    SuperLong bytes = header->bytes;
    FormatWithCommas(number, 0, bytes.high, bytes.low);
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>HTTP Bytes Served:</b></td><td width=\"50%%\">%s", number);
    PrintMbGbSuffix(bytes.high, bytes.low);
    OutText("</td>\n</tr>\n");
    SuperLong read = header->logBytesRead;
    FormatWithCommas(number, 0, read.high, read.low);
    OutText("<tr>\n");
    OutF("<td width=\"50%%\"><b>Log Bytes Read:</b></td><td width=\"50%%\">%s", number);
    PrintMbGbSuffix(read.high, read.low);
    OutText("</td>\n</tr>\n");
}

// Without this line a report that left logs out reads as a whole one; the
// logs themselves are named where the administrator looks for errors.
static void WriteLogsNotReadRow(const ModelHeader* header) {
    if (header->logsNotRead == 0) return;
    OutText("<tr>\n");
    OutF("<td colspan=2><font color=red><b>%d %s could not be read.</b></font></td>\n",
         header->logsNotRead, header->logsNotRead == 1 ? "log" : "logs");
    OutText("</tr>\n");
}

// The warning that the memory cap dropped items, naming the lists it
// dropped them from; nothing when it dropped none.
static void WriteMemoryWarning(const ModelHeader* header) {
    if (header->droppedLists.empty()) return;
    OutText("<tr><td colspan=2><hr></td></tr>");
    OutText("<tr>\n");
    OutText(
        "<td width=\"50%\" valign=\"top\"><font color=red><b>Warning:</b></font> "
        "Processing this report required more memory than was available. The "
        "results for the following reports may not be accurate after the top few "
        "results.</td>\n");
    OutText("<td width=\"50%\">");
    for (const char* name : header->droppedLists) {
        OutHtml(name);
        OutText("<br>\n");
    }
    OutText("</td>\n</tr>\n");
}

// The hits the robots filter left out; nothing when the filter is off.
static void WriteRobotsFilterRow(const ModelHeader* header) {
    char number[kCommasSize];
    if (header->robotsExcluded) {
        FormatWithCommas(number, header->robotsLeftOut, 0, 0);
        OutText("<tr>\n");
        OutF(
            "<td width=\"50%%\"><b>Requests Left Out as Robots:</b></td><td width=\"50%%\">%s"
            "</td>\n",
            number);
        OutText("</tr>\n");
    }
    if (header->robotsOnly) {
        FormatWithCommas(number, header->peopleLeftOut, 0, 0);
        OutText("<tr>\n");
        OutF(
            "<td width=\"50%%\"><b>Requests Left Out as People's:</b></td>"
            "<td width=\"50%%\">%s</td>\n",
            number);
        OutText("</tr>\n");
    }
}

static void WriteHeaderRow(const char* label, const char* value) {
    OutF("<td width=\"50%%\"><b>%s</b></td><td width=\"50%%\">", label);
    OutHtml(value);
    OutText("</td>");
}

// A restriction's row, written only when the restriction is set.
static void WriteOptionalRow(const char* label, const char* value) {
    if (value[0] == '\0') return;
    OutText("<tr>\n");
    WriteHeaderRow(label, value);
    OutText("</tr>\n");
}

void FormatReportDate(char* out, size_t size, time_t reportTime, DateOrder dateFormat) {
    struct tm now;
    localtime_r(&reportTime, &now);
    if (strftime(out, size,
                 dateFormat == DateOrder::kMdy ? "%B %d, %Y at %I:%M %p"
                                               : "%d %B %Y at %H:%M (%I:%M %p)",
                 &now) == 0)
        out[0] = '\0';
}

void FormatRangeDate(char* out, size_t size, const char* date, DateOrder dateFormat) {
    // The date is MMDDYYYY; a shorter text is padded so that every position
    // read below exists.
    char d[9];
    memset(d, '0', 8);
    d[8] = '\0';
    size_t len = strnlen(date, 8);
    memcpy(d, date, len);
    switch (dateFormat) {
        case DateOrder::kDmy:
            FormatTextN(out, size, "%c%c/%c%c/%s", d[2], d[3], d[0], d[1],
                        date + (len >= 4 ? 4 : len));
            break;
        case DateOrder::kDym:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[2], d[3], d[4], d[5], d[6], d[7], d[0],
                        d[1]);
            break;
        case DateOrder::kMyd:
            FormatTextN(out, size, "%c%c/%c%c%c%c/%c%c", d[0], d[1], d[4], d[5], d[6], d[7], d[2],
                        d[3]);
            break;
        case DateOrder::kYdm:
            FormatTextN(out, size, "%c%c%c%c/%c%c/%c%c", d[4], d[5], d[6], d[7], d[2], d[3], d[0],
                        d[1]);
            break;
        case DateOrder::kYmd:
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
