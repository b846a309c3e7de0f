// The classic page's search phrases section, from the model's engines and
// rows.
#include "report/search_section.h"

#include <cstddef>
#include <cstdint>

#include "common/output.h"
#include "pages/product.h"
#include "report/section_frame.h"
#include "report/top_n.h"

namespace tw {

// Writes the search phrases table of the classic page. One cursor into the section's flat row list
// is shared by all the engine blocks: WriteSearchSection starts it at 0, and each WriteEngineBlock
// call takes the rows of its engine and leaves the cursor at the next engine's first row. This
// works because the rows stand grouped by engine, in the order of the engines list.
static const char kSearchColor[] = "#40C080";

static void WriteEngineBlock(const ModelSection* section, size_t engine, size_t* row);

void WriteSearchSection(const ReportRequest* req, const ReportModel* model,
                        const ModelSection* section) {
    // Counts the phrases of all engines together. At 0 the table has a single column, since only
    // the "No search phrases found" row follows; otherwise it has two, quantity and phrase.
    int32_t n = section->distinct;
    WriteSectionHead("search", kSearchColor, section->title, n != 0 ? 2 : 1);
    OutText(
        "This report shows the phrases submitted to the popular search engines by users looking "
        "for your site's content.");
    // The note goes into the description cell that WriteSectionHead left open, so it must come
    // before the closing tags below.
    if (section->defaultEngines) {
        OutText(
            "<br>\n<i><b>Note:</b> No search engine definitions were found in the Tallywhirl "
            "configuration file, so the default definitions are being used, but they may be "
            "out of date.");
        OutF(
            "  <a href=\"%s/products/tallywhirl/support/searchengines.asp\" "
            "target=\"_blank\">More info...</a>",
            kMakerSiteUrl);
        OutText("</i>");
    }
    OutText("</td>\n");
    OutText("</tr>\n");
    ReportSummary(section, kSearchColor, "phrases");
    if (n != 0) {
        OutText("<tr>\n<td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
        OutText("<td><b>Phrase</b></td></tr>\n");
        size_t row = 0;
        for (size_t engine = 0; engine < section->engines.size(); engine++)
            WriteEngineBlock(section, engine, &row);
    } else {
        OutText("<tr>\n<td><b><i>No search phrases found</i></b></td>\n</tr>\n");
    }
    EndReportSection(req, model);
}

// One engine's line and its rows, which follow *row in the section's
// rows; *row moves past them.
static void WriteEngineBlock(const ModelSection* section, size_t engine, size_t* row) {
    // Rows tagged 0, 0, 2 show the walk: engine 0 takes rows 0 and 1, engine 1 gets its heading
    // line but no rows, and engine 2 takes row 2.
    const ModelEngine& shown = section->engines[engine];
    OutF("<tr>\n<td colspan=2 align=\"left\" bgcolor=\"%s\">&nbsp;<i>Results from ", kSearchColor);
    if (shown.link != nullptr)
        OutLink(shown.link, shown.name, LinkScope::kWeb);
    else
        OutHtml(shown.name);
    OutF(" (%ld hits total, which is %0.0f%% of all search engines referrals)</i></td>\n</tr>\n",
         static_cast<long>(shown.hits), shown.share);
    size_t first = *row;
    while (*row < section->rows.size() &&
           section->rows[*row].engine == static_cast<int32_t>(engine))
        (*row)++;
    // Hands over the half-open range from first up to the moved cursor, which is empty when the
    // engine has no shown rows.
    WritePhraseRows(section, first, *row);
}

}  // namespace tw
