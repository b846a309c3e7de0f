// The classic page's top-N tables: the seven list sections of the report
// and the row writer they share with the search phrases, from the model.
#include "report/top_n.h"

#include "common/output.h"
#include "report/section_frame.h"

namespace tw {

// The classic page's fixed texts of one top-N section.
struct ListSection {
    // The key by which ListSectionOf finds the entry.
    SectionId id;
    // Must equal the target of this section's link in OutputJumpBar.
    const char* anchor;
    const char* color;
    // Written without escaping, so it may hold markup and must itself be valid HTML.
    const char* description;
    // The plural that ReportSummary puts into its sentences, as in "distinct URLs were found".
    const char* noun;
};

// The order of the entries has no effect on the page, because they are looked up by id. A further
// list section needs an entry here, or DisplayListSection writes nothing for it.
static const ListSection kListSections[] = {
    {SectionId::kUrls, "urls", "#FFDD00",
     "This report shows the most-requested pages for the days analyzed.", "URLs"},
    {SectionId::kReferrers, "referrers", "#00E8E8",
     "This report shows the pages that visitors to your site came from.", "referrers"},
    {SectionId::kBrowsers, "browsers", "#00A0A0",
     "This report shows which browsers are being used to view your site.", "browsers"},
    {SectionId::kBadUrls, "badurls", "#D00000",
     "This report lists the requests that generated <i>404 Not Found</i> error messages "
     "(because the requested files didn't exist).",
     " bad URLs"},
    {SectionId::kBadReferrers, "badreferrers", "#C048A8",
     "This report lists pages with invalid links to your site. Click on each link to visit the "
     "page to look for the invalid link.",
     " bad referrers"},
    {SectionId::kDomains, "domains", "#A0A048",
     "This report shows the domain of users viewing your site.", "domains"},
    {SectionId::kDomainTypes, "networks", "#3399CC",
     "This report shows the most common country or institution type of the users viewing your "
     "site.  (This is the top-level domain of the user.)",
     "origins"},
};

static const ListSection* ListSectionOf(SectionId id);
static void WriteItemCell(const ModelSection* section, const ModelRow& row);

void DisplayListSection(const ReportRequest* req, const ReportModel* model,
                        const ModelSection* section) {
    const ListSection* texts = ListSectionOf(section->id);
    // A section that is not one of the list sections leaves no output at all, not even the
    // navigation bar.
    if (texts == nullptr) return;
    WriteSectionHead(texts->anchor, texts->color, section->title, 3);
    OutF("%s</td>\n", texts->description);
    OutText("</tr>\n");
    // With no distinct items this writes nothing, and DisplayList then supplies the "No items
    // found" row, so the two rows never appear together.
    ReportSummary(section, texts->color, texts->noun);
    DisplayList(section);
    EndReportSection(req, model);
}

void DisplayList(const ModelSection* section) {
    // Tests the items found, not the rows shown. If 12 items were found but the limits left no
    // row, the column header still appears with nothing below it.
    if (section->distinct == 0) {
        OutText("<tr>\n<td colspan=\"3\"><i><b>No items found</b></i></td>\n</tr>\n");
        return;
    }
    OutText("<tr><td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>% of Total</b></td>");
    OutText("<td><b>Item</b></td></tr>\n");
    for (const ModelRow& row : section->rows) {
        OutF("<tr><td align=center>%ld</td><td align=center>%0.2f%%</td>",
             static_cast<long>(row.count), row.percent);
        OutText("<td>");
        WriteItemCell(section, row);
        OutText("</td></tr>\n");
    }
}

// The range is half-open, so first equal to end writes nothing. The caller must keep end within
// the section's rows, as no bound is checked here.
void WritePhraseRows(const ModelSection* section, size_t first, size_t end) {
    for (size_t i = first; i < end; i++) {
        const ModelRow& row = section->rows[i];
        OutF("<tr>\n<td align=\"center\">%ld</td>\n<td>", static_cast<long>(row.count));
        OutHtml(row.text);
        OutText("</td>\n</tr>\n");
    }
}

// Returns a pointer into the static table, valid for the whole run, or null for an id without an
// entry.
static const ListSection* ListSectionOf(SectionId id) {
    for (const ListSection& texts : kListSections)
        if (texts.id == id) return &texts;
    return nullptr;
}

// The item, linked where the model links it, and a bad URL's referrers
// below it.
static void WriteItemCell(const ModelSection* section, const ModelRow& row) {
    // The model decides whether a text may be a link target; a null link means the text is shown
    // as plain escaped text.
    if (row.link != nullptr)
        OutLink(row.link, row.text);
    else
        OutHtml(row.text);
    // Returns before the font tag is opened, so that a row without referrers gets no empty block.
    if (row.subRows == 0) return;
    OutText("\n<font size=\"-1\" face=\"Arial,Helv\">");
    for (int32_t i = 0; i < row.subRows; i++) {
        // The sub-rows of all rows share one vector, and each row owns a run of it: firstSubRow 4
        // with subRows 3 reads entries 4, 5 and 6. Both parts are widened before the addition, so
        // the sum is not formed in 32 bits.
        const ModelSubRow& sub =
            section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
        OutF("<br>\n&nbsp;&nbsp;<i>%ld&nbsp;referrer", static_cast<long>(sub.count));
        // Gives "1 referrer from:" but "3 referrers from:".
        if (sub.count > 1) OutText("s");
        OutText("&nbsp;from:&nbsp;");
        if (sub.link != nullptr)
            OutLink(sub.link, sub.text);
        else
            OutHtml(sub.text);
        OutText("</i>");
    }
    OutText("\n</font>\n");
}

}  // namespace tw
