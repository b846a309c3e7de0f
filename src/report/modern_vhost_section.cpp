// The modern page's Virtual Hosts table, in the manner of its robots
// table: column headers, right-aligned tabular figures, a host column
// that wraps.
#include "report/modern_vhost_section.h"

#include "common/output.h"
#include "common/utf8_html.h"

namespace tw {

static void WriteHostsSummary(const ModelSection* section);
static void WriteHostRows(const ModelSection* section);

// The table element is opened and closed here, while WriteHostRows fills in the columns, head and
// body.
void WriteModernVhostSection(const ModelSection* section) {
    const char* key = SectionKey(section->id);
    OutF("<section id=\"%s\" aria-labelledby=\"%s-title\">\n", key, key);
    OutF("<h2 id=\"%s-title\">%s</h2>\n", key, section->title);
    OutText("<p>The virtual hosts (the sites a request named) that were requested.</p>\n");
    // Tested before the summary, so an empty section shows neither a count of hosts nor the
    // requests without a host.
    if (section->rows.empty()) {
        OutText("<p class=\"note\">No items found.</p>\n</section>\n");
        return;
    }
    WriteHostsSummary(section);
    OutF("<table>\n<caption class=\"sr\">%s</caption>\n", section->title);
    WriteHostRows(section);
    OutText("</table>\n</section>\n");
}

static void WriteHostsSummary(const ModelSection* section) {
    // Replaces a total of zero by 1 to keep the division below defined. With a total of 400 and 30
    // requests without a host, the share is 30 * 100.0 / 400, written as 7.50%.
    const double all = section->total != 0 ? section->total : 1;
    OutF("<p class=\"summary\"><strong>%ld</strong> distinct virtual hosts were found.",
         static_cast<long>(section->distinct));
    if (section->noHostHits > 0)
        OutF(" <strong>%ld</strong> of the requests (<strong>%0.2f%%</strong>) named no host.",
             static_cast<long>(section->noHostHits), section->noHostHits * 100.0 / all);
    OutText("</p>\n");
}

static void WriteHostRows(const ModelSection* section) {
    // Comes right after the caption, where HTML expects the colgroup. The host is the first column
    // here, so the cells below follow that order and not the one of WriteModernCountedRow.
    OutText(
        "<colgroup><col><col class=\"n\"><col class=\"p\"><col class=\"p\"></colgroup>\n"
        "<thead><tr><th scope=\"col\">Host</th><th scope=\"col\" class=\"num\">Hits</th>"
        "<th scope=\"col\" class=\"num\">Bytes</th>"
        "<th scope=\"col\" class=\"num\">% of Total</th></tr></thead>\n<tbody>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td class=\"item\">");
        // The host name is data from the log, so it is written escaped, apart from the formatted
        // cells.
        OutHtmlUtf8(row.text);
        OutF(
            "</td><td class=\"num\">%ld</td><td class=\"num\">%lld</td>"
            "<td class=\"num\">%0.2f%%</td></tr>\n",
            static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
    }
    OutText("</tbody>\n");
}

}  // namespace tw
