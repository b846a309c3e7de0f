// The parts every section of the report shares: the head with its title
// and description cell, the summary row of a table, the end of a section
// and the navigation bar between sections.
#include "report/section_frame.h"

#include <cstdint>

#include "common/output.h"
#include "common/text.h"

namespace tw {

// Writes the HTML that surrounds and separates the report's sections, so that they share one look.
// A section calls WriteSectionHead first, which leaves the description cell and its row open; the
// caller fills and closes them, adds ReportSummary or a summary of its own and its rows, and
// finishes with EndReportSection, which closes the table and adds the jump bar. The links of that
// bar work only while the anchors passed to WriteSectionHead match the targets listed in
// OutputJumpBar.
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

// Closes the table and center tags that WriteSectionHead opened, so the two calls must come in
// pairs. The flush comes last, so that a finished section goes out together with its navigation
// bar.
void EndReportSection(const ReportRequest* req, const ReportModel* model) {
    OutText("</table></center><p>");
    OutputJumpBar(model);
    if (req->flushToServer) OutFlush();
}

void ReportSummary(const ModelSection* section, const char* color, const char* noun) {
    int32_t distinct = section->distinct;
    int32_t top = section->top;
    int32_t topIsPercent = section->topIsPercent;
    int32_t greater = section->greater;
    if (distinct == 0) return;
    // With both limits at -1 the first test of allShown below holds as well, which is why the
    // closing sentence checks countOnly again.
    int countOnly = top == -1 && greater == -1;
    // A top of 0 or less with a greater of at most 1 cuts nothing, and neither does 100 percent. A
    // plain top of 50 covers 30 distinct items, but as a percentage 50 would be half of them, so
    // the comparison with distinct is left to plain numbers.
    int allShown = (top <= 0 && greater <= 1) || (distinct <= top && !topIsPercent) ||
                   (topIsPercent && top >= 100);
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\" width=\"10%%\"><b>Summary:</b></td>\n", color);
    // The label cell takes one column. Spanning 1 more fits the two columns of the phrase table,
    // and 2 more the three columns of the list sections.
    OutF("<td colspan=%c bgcolor=\"%s\">", section->id == SectionId::kSearch ? '1' : '2', color);
    // Builds one sentence from the limits: top 10 as a percentage with greater 5 and the noun URLs
    // gives "This report shows the top 10% of URLs with at least 5 requests."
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
    if (section->id == SectionId::kBrowsers) {
        const ModelBrands& brands = section->brands;
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Netscape "
            "Navigator-brand browsers.",
            static_cast<long>(brands.navigatorHits), brands.navigatorShare);
        OutF(
            "<br>\n<b>%ld</b> of the requests (<b>%0.0f%%</b>) were from versions of Microsoft "
            "Internet Explorer.",
            static_cast<long>(brands.msieHits), brands.msieShare);
    }
    OutText("</td>\n");
    OutText("</tr>\n");
}

// The table is indexed by the numeric value of SectionId, so its order must follow the enum. An id
// added to the enum without a link here would leave a null pointer at the end of the table. The
// targets are the page's anchors, which can differ from the section keys: domain types use
// networks, not domaintypes.
void OutputJumpBar(const ReportModel* model) {
    // By SectionId.
    static const char* const kLinks[kSectionIds] = {
        "<a href=\"#urls\">URLs</a> ",
        "<a href=\"#referrers\">Referrers</a>\n",
        "<a href=\"#search\">Search Phrases</a>\n",
        "<a href=\"#browsers\">Browsers</a>\n",
        "<a href=\"#badurls\">Bad URLs</a>\n",
        "<a href=\"#badreferrers\">Bad Referrers</a>\n",
        "<a href=\"#domains\">Domains</a>\n",
        "<a href=\"#networks\">Domain Types</a>\n",
        "<a href=\"#daily\">Daily Totals</a>\n",
        "<a href=\"#weekly\">Hits Per Day of Week</a>\n",
        "<a href=\"#hourly\">Hits Per Hour</a>\n",
        "<a href=\"#robots\">Robots</a>\n",
        "<a href=\"#statuscodes\">Status Codes</a>\n",
        "<a href=\"#browserfamilies\">Browser Families</a>\n",
        "<a href=\"#systems\">Operating Systems</a>\n",
        "<a href=\"#visitors\">Unique Visitors</a>\n",
        "<a href=\"#countries\">Countries</a>\n",
        "<a href=\"#vhosts\">Virtual Hosts</a>\n",
    };
    if (model->sections.size() < 2) return;
    OutText("<center>\n<font face=\"Arial,Helv\" size=\"-1\"><b>");
    // Counts the links already written, so that the separator stands between links and not before
    // the first.
    int written = 0;
    for (const ModelSection& section : model->sections) {
        // The separator is the Windows-1252 bullet, as a single byte.
        if (written++ > 0) OutText(" \x95 ");
        OutText(kLinks[static_cast<int>(section.id)]);
    }
    OutText("</b></font></center><p>");
}

// The cells come in the order count, bytes, percentage, item, and a caller's column header has to
// match it. The bytes are printed as they stand, so the rows must come from a section that counts
// them.
void WriteCountedRow(const ModelRow& row) {
    OutF(
        "<tr><td align=center>%ld</td><td align=center>%lld</td>"
        "<td align=center>%0.2f%%</td><td>",
        static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
    OutHtml(row.text);
    OutText("</td></tr>\n");
}

}  // namespace tw
