// The classic page's Virtual Hosts section: a table in the manner of the
// robots section, one row per host.
#include "report/vhost_section.h"

#include "common/output.h"
#include "report/section_frame.h"

namespace tw {

static constexpr char kColor[] = "#A0D0D0";
static constexpr int kColumns = 4;

static void WriteHostsSummary(const ModelSection* section);
static void WriteHostRows(const ModelSection* section);

void WriteVhostSection(const ReportRequest* req, const ReportModel* model,
                       const ModelSection* section) {
    WriteSectionHead("vhosts", kColor, section->title, kColumns);
    OutText(
        "This report shows the virtual hosts (the sites a request named) that were "
        "requested.</td>\n");
    OutText("</tr>\n");
    if (section->rows.empty()) {
        OutF("<tr>\n<td colspan=\"%d\"><i><b>No items found</b></i></td>\n</tr>\n", kColumns);
    } else {
        WriteHostsSummary(section);
        WriteHostRows(section);
    }
    EndReportSection(req, model);
}

// The hosts found and the requests that named none; the table is wider
// than the one the list sections' summary row spans.
static void WriteHostsSummary(const ModelSection* section) {
    const double all = section->total != 0 ? section->total : 1;
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\"><b>Summary:</b></td>\n", kColor);
    OutF("<td colspan=%d bgcolor=\"%s\">", kColumns - 1, kColor);
    OutF("<b>%ld</b> distinct virtual hosts were found.", static_cast<long>(section->distinct));
    if (section->noHostHits > 0)
        OutF("<br>\n<b>%ld</b> of the requests (<b>%0.2f%%</b>) named no host.",
             static_cast<long>(section->noHostHits), section->noHostHits * 100.0 / all);
    OutText("</td>\n</tr>\n");
}

static void WriteHostRows(const ModelSection* section) {
    OutText("<tr><td><b>Host</b></td>");
    OutText("<td align=\"center\"><b>Hits</b></td><td align=\"center\"><b>Bytes</b></td>");
    OutText("<td align=\"center\"><b>% of Total</b></td></tr>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td>");
        OutHtml(row.text);
        OutF(
            "</td><td align=center>%ld</td><td align=center>%lld</td>"
            "<td align=center>%0.2f%%</td></tr>\n",
            static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
    }
}

}  // namespace tw
