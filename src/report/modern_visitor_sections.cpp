// The modern page's visitors and countries tables, in the manner of its
// other tables: column headers, right-aligned tabular figures.
#include "report/modern_visitor_sections.h"

#include <cstdint>

#include "common/output.h"
#include "common/utf8_html.h"
#include "report/modern_tables.h"

namespace tw {

static void WriteVisitorRows(const ModelSection* section);
static void WriteCountryRows(const ModelSection* section);

// The test to make before WriteModernVisitorSection, which does not check the id itself.
int IsModernVisitorSection(SectionId id) {
    return id == SectionId::kVisitors || id == SectionId::kCountries;
}

void WriteModernVisitorSection(const ReportModel* model, const ModelSection* section) {
    // Any id other than kVisitors is handled as countries from here on, in the description, the
    // summary and the table alike.
    const int visitors = section->id == SectionId::kVisitors;
    const char* key = SectionKey(section->id);
    OutF("<section id=\"%s\" aria-labelledby=\"%s-title\">\n", key, key);
    OutF("<h2 id=\"%s-title\">%s</h2>\n<p>%s</p>\n", key, section->title,
         visitors ? "The unique visitors of each day: a visitor is one client address with one "
                    "browser (user agent) on one day."
                  : "The countries of the client addresses, from the country database.");
    // A note takes precedence: when one is set, the rows are not shown even if there are some.
    // This return closes the section itself, as the end of the function is not reached.
    if (section->note != nullptr || section->rows.empty()) {
        OutText("<p class=\"note\">");
        OutHtmlUtf8(section->note != nullptr ? section->note : "No items found.");
        OutText("</p>\n</section>\n");
        return;
    }
    // The same two fields mean different things in the two sections. For visitors, total is the
    // number of visitors and distinct the number of days, so the requests have to come from the
    // model's header. For countries, total is the requests and distinct the countries.
    if (visitors)
        OutF(
            "<p class=\"summary\"><strong>%ld</strong> unique visitors over "
            "<strong>%ld</strong> days made <strong>%ld</strong> requests.</p>\n",
            static_cast<long>(section->total), static_cast<long>(section->distinct),
            static_cast<long>(model->header.hits));
    else
        OutF(
            "<p class=\"summary\"><strong>%ld</strong> requests came from <strong>%ld</strong> "
            "countries.</p>\n",
            static_cast<long>(section->total), static_cast<long>(section->distinct));
    OutF("<table>\n<caption class=\"sr\">%s</caption>\n", section->title);
    // Each of the two writes its own colgroup, head and body, because the columns differ; the
    // caption and the table element are shared.
    if (visitors)
        WriteVisitorRows(section);
    else
        WriteCountryRows(section);
    OutText("</table>\n</section>\n");
}

// The five cells of each row must stay in the order of the head written here.
static void WriteVisitorRows(const ModelSection* section) {
    OutText(
        "<colgroup><col class=\"p\"><col class=\"n\"><col class=\"n\"><col class=\"p\">"
        "<col class=\"p\"></colgroup>\n"
        "<thead><tr><th scope=\"col\">Day</th><th scope=\"col\" class=\"num\">Visitors</th>"
        "<th scope=\"col\" class=\"num\">Hits</th><th scope=\"col\" class=\"num\">Bytes</th>"
        "<th scope=\"col\" class=\"num\">% of Visitors</th></tr></thead>\n<tbody>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td class=\"item\">");
        OutHtmlUtf8(row.text);
        // In this section a row's count is the day's visitors, its requests are in hits, and
        // percent is the share shown under "% of Visitors".
        OutF(
            "</td><td class=\"num\">%ld</td><td class=\"num\">%ld</td><td class=\"num\">%lld</td>"
            "<td class=\"num\">%0.2f%%</td></tr>\n",
            static_cast<long>(row.count), static_cast<long>(row.hits),
            static_cast<long long>(row.bytes), row.percent);
    }
    OutText("</tbody>\n");
}

static void WriteCountryRows(const ModelSection* section) {
    // The column order of hits, bytes, share and country is set by WriteModernCountedRow, which
    // writes the rows; a change to either needs the same change in the other.
    OutText(
        "<colgroup><col class=\"n\"><col class=\"p\"><col class=\"p\"><col></colgroup>\n"
        "<thead><tr><th scope=\"col\" class=\"num\">Hits</th>"
        "<th scope=\"col\" class=\"num\">Bytes</th><th scope=\"col\" class=\"num\">% of Total</th>"
        "<th scope=\"col\">Country</th></tr></thead>\n<tbody>\n");
    for (const ModelRow& row : section->rows) {
        WriteModernCountedRow(row);
    }
    OutText("</tbody>\n");
}

}  // namespace tw
