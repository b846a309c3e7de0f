// The modern page's tables. Every table has column headers, numbers
// right-aligned in tabular figures, and a fixed layout whose item column
// wraps, so that a long URL or agent never widens the page.
#include "report/modern_tables.h"

#include <cstddef>
#include <cstdint>

#include "common/output.h"
#include "common/utf8_html.h"
#include "pages/product.h"

namespace tw {

// The modern page's fixed texts of one list section.
struct ModernList {
    // The key that ModernListOf compares. Each id needs a single entry, since the search stops at
    // the first match.
    SectionId id;
    // Goes into the page through a plain %s, so markup in it, such as the <i> of the bad URLs
    // text, takes effect. Text from a log or a request must not be put here.
    const char* description;
    const char* itemHeading;
    // Plural, because WriteModernSummary sets it after a count, as in "12 distinct URLs were
    // found."
    const char* noun;
};

// The search section has no entry, as WriteModernSearchSection passes its own texts. A section
// whose id is not listed here is left out of the page by WriteModernListSection.
static const ModernList kModernLists[] = {
    {SectionId::kUrls, "The most-requested pages for the days analyzed.", "URL", "URLs"},
    {SectionId::kReferrers, "The pages that visitors to your site came from.", "Referrer",
     "referrers"},
    {SectionId::kBrowsers, "The browsers used to view your site.", "Browser", "browsers"},
    {SectionId::kBadUrls,
     "The requests that got <i>404 Not Found</i> (the requested files did not exist), with "
     "the pages that linked to them where counted.",
     "Bad URL", "bad URLs"},
    {SectionId::kBadReferrers,
     "Pages with invalid links to your site. Follow each link to look for the invalid one.",
     "Bad referrer", "bad referrers"},
    {SectionId::kDomains, "The domains of the users viewing your site.", "Domain", "domains"},
    {SectionId::kDomainTypes,
     "The most common country or institution type of the users viewing your site (the "
     "top-level domain of the user).",
     "Domain type", "origins"},
};

static const ModernList* ModernListOf(SectionId id);
static void OpenSection(const ModelSection* section, const char* description);
static void OpenTable(const ModelSection* section, const char* shareHeading,
                      const char* itemHeading, int withBytes);
static void WriteRow(const ModelSection* section, const ModelRow& row, int32_t largest,
                     int withBytes);
static int32_t LargestCount(const ModelSection* section, size_t first, size_t end);
static void WriteSubRows(const ModelSection* section, const ModelRow& row);
static void WriteEngineBlock(const ModelSection* section, size_t engine, size_t* row);
static int SectionHasBytes(const ModelSection* section);

// The section element is opened by OpenSection and closed here, so each return after that call has
// to write </section> itself.
void WriteModernListSection(const ModelSection* section) {
    const ModernList* texts = ModernListOf(section->id);
    // Leaving before OpenSection means that an id without texts produces no output, not even an
    // unclosed section.
    if (texts == nullptr) return;
    OpenSection(section, texts->description);
    WriteModernSummary(section, texts->noun);
    // WriteModernSummary has written nothing in this case, so the note is the one line below the
    // description.
    if (section->distinct == 0) {
        OutText("<p class=\"note\">No items found.</p>\n</section>\n");
        return;
    }
    // Decided once and given to both OpenTable and WriteRow, so that the column list, the headers
    // and the cells of each row agree on three or four columns.
    const int withBytes = SectionHasBytes(section);
    OpenTable(section, "% of Total", texts->itemHeading, withBytes);
    OutText("<tbody>\n");
    // One maximum for the whole table, so bars can be compared between any two rows.
    const int32_t largest = LargestCount(section, 0, section->rows.size());
    for (const ModelRow& row : section->rows) WriteRow(section, row, largest, withBytes);
    OutText("</tbody>\n</table>\n</section>\n");
}

// The rows of all engines lie in one list, and this function walks it once, handing each engine's
// block the position where the block before it stopped.
void WriteModernSearchSection(const ModelSection* section) {
    OpenSection(section,
                "The phrases submitted to the popular search engines by users looking for your "
                "site's content.");
    if (section->defaultEngines) {
        OutF(
            "<p class=\"note\"><strong>Note:</strong> No search engine definitions were found "
            "in the Tallywhirl configuration file, so the default definitions are being used, "
            "but they may be out of date. <a href=\"%s/products/tallywhirl/support/"
            "searchengines.asp\" target=\"_blank\" rel=\"noopener\">More info...</a></p>\n",
            kMakerSiteUrl);
    }
    WriteModernSummary(section, "phrases");
    if (section->distinct == 0) {
        OutText("<p class=\"note\">No search phrases found.</p>\n</section>\n");
        return;
    }
    // Without bytes the table has three columns, which the colspan of the engine line and the rows
    // in WriteEngineBlock count on.
    OpenTable(section, "% of Engine", "Phrase", 0);
    // Shared by all the blocks. The rows must be grouped by engine in the order of
    // section->engines: a row belonging to an earlier engine would stop the position there, and
    // neither it nor the rows after it would be written.
    size_t row = 0;
    for (size_t engine = 0; engine < section->engines.size(); engine++)
        WriteEngineBlock(section, engine, &row);
    OutText("</table>\n</section>\n");
}

void WriteModernSummary(const ModelSection* section, const char* noun) {
    const int32_t distinct = section->distinct;
    const int32_t top = section->top;
    const int32_t greater = section->greater;
    const int32_t topIsPercent = section->topIsPercent;
    if (distinct == 0) return;
    // Both limits at -1 ask for the bare count, without a sentence on which rows are shown.
    const int countOnly = top == -1 && greater == -1;
    // Three ways to a full list: no limit set (top 0, greater 1), a top that covers the items (top
    // 20 with 12 distinct), or a percentage of 100 or more. The -1 pair of countOnly meets the
    // first test too, which is why the later sentence checks countOnly again.
    const int allShown = (top <= 0 && greater <= 1) || (distinct <= top && !topIsPercent) ||
                         (topIsPercent && top >= 100);
    OutText("<p class=\"summary\">");
    // With top 10 as a percentage, greater 5 and the noun "URLs" this gives "This report shows the
    // top 10% of URLs with at least 5 requests." With top 0 it begins "This report shows all URLs"
    // instead.
    if (!countOnly && !allShown) {
        OutText("This report shows");
        if (top > 0)
            OutF(" the top %d%s", static_cast<int>(top), topIsPercent ? "% of" : "");
        else
            OutText(" all");
        OutF(" %s", noun);
        // A minimum of 1 or less excludes nothing that was requested, so no number is given for
        // it.
        if (greater > 1)
            OutF(" with at least %d requests. ", static_cast<int>(greater));
        else
            OutText(" requested. ");
    }
    OutF("<strong>%ld</strong> distinct %s were found.", static_cast<long>(distinct), noun);
    if (allShown && !countOnly) OutText(" All are shown in the report.");
    // The brand figures come ready from the model; they are added inside the same paragraph, which
    // is closed below for every section.
    if (section->id == SectionId::kBrowsers) {
        const ModelBrands& brands = section->brands;
        OutF(
            "<br>\n<strong>%ld</strong> of the requests (<strong>%0.0f%%</strong>) were from "
            "versions of Netscape Navigator-brand browsers.",
            static_cast<long>(brands.navigatorHits), brands.navigatorShare);
        OutF(
            "<br>\n<strong>%ld</strong> of the requests (<strong>%0.0f%%</strong>) were from "
            "versions of Microsoft Internet Explorer.",
            static_cast<long>(brands.msieHits), brands.msieShare);
    }
    OutText("</p>\n");
}

// The result points into the static table, so it stays valid and must not be freed; nullptr means
// that the id has no entry.
static const ModernList* ModernListOf(SectionId id) {
    for (const ModernList& texts : kModernLists)
        if (texts.id == id) return &texts;
    return nullptr;
}

// The section's element with its stable key as the anchor, its title and
// its description (the program's own markup).
static void OpenSection(const ModelSection* section, const char* description) {
    // The key makes both the anchor and the heading's id: "urls" gives "urls" and "urls-title".
    // The aria-labelledby value has to match the heading's id, or the section loses its accessible
    // name.
    const char* key = SectionKey(section->id);
    OutF("<section id=\"%s\" aria-labelledby=\"%s-title\">\n", key, key);
    OutF("<h2 id=\"%s-title\">%s</h2>\n", key, section->title);
    OutF("<p>%s</p>\n", description);
}

// The table and its column headers; the caption names it for a screen
// reader that lists the page's tables.
static void OpenTable(const ModelSection* section, const char* shareHeading,
                      const char* itemHeading, int withBytes) {
    OutText("<table>\n");
    OutF("<caption class=\"sr\">%s</caption>\n", section->title);
    // The col elements must match the header cells below in number and order; the bytes column is
    // therefore added under the same condition in both places.
    OutF("<colgroup><col class=\"n\"><col class=\"p\">%s<col></colgroup>\n",
         withBytes ? "<col class=\"p\">" : "");
    // The share heading holds a percent sign ("% of Total"), so it is passed as an argument and
    // not made part of the format, where it would be read as a conversion.
    OutF(
        "<thead><tr><th scope=\"col\" class=\"num\">Hits</th>"
        "<th scope=\"col\" class=\"num\">%s</th>",
        shareHeading);
    if (withBytes) OutText("<th scope=\"col\" class=\"num\">Bytes</th>");
    OutF("<th scope=\"col\">%s</th></tr></thead>\n", itemHeading);
}

// A row: the count, the share with a bar (the largest row's fills the
// cell, so that small shares still show), the bytes when counted, and the
// item.
static void WriteRow(const ModelSection* section, const ModelRow& row, int32_t largest,
                     int withBytes) {
    // Scaled to the largest count, not to the total: a count of 50 beside a largest of 200 gives a
    // bar of 25. Starting with 100.0 keeps the arithmetic in double, and the test avoids a
    // division by zero.
    const double bar = largest > 0 ? 100.0 * row.count / largest : 0.0;
    OutF("<tr><td class=\"num\">%ld</td>", static_cast<long>(row.count));
    // The printed figure is the model's share and the width is the bar computed above, so the two
    // percentages of a row usually differ.
    OutF("<td class=\"num\">%0.2f%%<span class=\"share\" style=\"width:%.0f%%\"></span></td>",
         row.percent, bar);
    if (withBytes) OutF("<td class=\"num\">%lld</td>", static_cast<long long>(row.bytes));
    OutText("<td class=\"item\">");
    if (row.link != nullptr)
        OutLinkUtf8(row.link, row.text);
    else
        OutHtmlUtf8(row.text);
    // Written before the cell is closed, because the list belongs inside the item's cell.
    WriteSubRows(section, row);
    OutText("</td></tr>\n");
}

// A bad URL's referrers, as a list in its cell.
static void WriteSubRows(const ModelSection* section, const ModelRow& row) {
    // Leaves out the list element altogether, so a row without referrers gets no empty <ul>.
    if (row.subRows == 0) return;
    OutText("<ul>\n");
    // A row owns a run of the section's shared subRows: firstSubRow 4 with subRows 3 takes entries
    // 4, 5 and 6. The model must keep that run within the vector, as the index is not checked
    // here.
    for (int32_t i = 0; i < row.subRows; i++) {
        const ModelSubRow& sub =
            section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
        OutF("<li>%ld referrer%s from: ", static_cast<long>(sub.count), sub.count > 1 ? "s" : "");
        if (sub.link != nullptr)
            OutLinkUtf8(sub.link, sub.text);
        else
            OutHtmlUtf8(sub.text);
        OutText("</li>\n");
    }
    OutText("</ul>\n");
}

// One engine's line and its rows, which follow *row in the section's
// rows; *row moves past them.
static void WriteEngineBlock(const ModelSection* section, size_t engine, size_t* row) {
    const ModelEngine& shown = section->engines[engine];
    OutText("<tbody>\n<tr class=\"engine\"><th colspan=\"3\" scope=\"colgroup\">Results from ");
    if (shown.link != nullptr)
        OutLinkUtf8(shown.link, shown.name, LinkScope::kWeb);
    else
        OutHtmlUtf8(shown.name);
    OutF(" (%ld hits total, which is %0.0f%% of all search engines referrals)</th></tr>\n",
         static_cast<long>(shown.hits), shown.share);
    // For rows of engines 0, 0, 1 the first block covers 0 up to 2 and the second 2 up to 3. An
    // engine without rows leaves *row where it was and gets its heading line alone.
    const size_t first = *row;
    while (*row < section->rows.size() &&
           section->rows[*row].engine == static_cast<int32_t>(engine))
        (*row)++;
    // The maximum is taken within this engine's rows, so each engine's top phrase fills its bar
    // however small the engine is.
    const int32_t largest = LargestCount(section, first, *row);
    for (size_t i = first; i < *row; i++) WriteRow(section, section->rows[i], largest, 0);
    OutText("</tbody>\n");
}

// Looks at rows from first up to but not including end. An empty range gives 0, which WriteRow
// turns into a bar of zero width.
static int32_t LargestCount(const ModelSection* section, size_t first, size_t end) {
    int32_t largest = 0;
    for (size_t i = first; i < end; i++)
        if (section->rows[i].count > largest) largest = section->rows[i].count;
    return largest;
}

// 1 when the run counted the bytes of this section's items.
static int SectionHasBytes(const ModelSection* section) {
    // The first row speaks for the whole section, so the model must count bytes for all its rows
    // or for none. The empty test has to come first, since rows[0] does not exist otherwise.
    return !section->rows.empty() && section->rows[0].bytes != kNotCounted;
}

// Unlike WriteRow it puts the bytes before the share and draws no bar or link. The caller writes
// the table head and must keep to this column order, as WriteCountryRows does.
void WriteModernCountedRow(const ModelRow& row) {
    OutF(
        "<tr><td class=\"num\">%ld</td><td class=\"num\">%lld</td>"
        "<td class=\"num\">%0.2f%%</td><td class=\"item\">",
        static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
    OutHtmlUtf8(row.text);
    OutText("</td></tr>\n");
}

}  // namespace tw
