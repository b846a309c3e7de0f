// The modern page's robots, status-code, browser-family and system
// tables, in the manner of its other tables: column headers, right-aligned
// tabular figures and an item column that wraps.
#include "report/modern_agent_sections.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/output.h"
#include "common/utf8_html.h"
#include "report/modern_tables.h"

namespace tw {

// Writes the HTML of the robots, status code, browser family and operating system sections. One
// table of fixed texts, searched by section id, both decides which sections belong here and
// supplies their descriptions. WriteModernAgentSection writes the shared frame of heading,
// description and table, then hands the rows to one of three row writers; families and systems
// share one. Text goes out in the order of the calls and nothing is kept between them, so each
// path must close the tags it opened.
struct ModernAgentTexts {
    SectionId id;
    // Written through %s without escaping, so it must already be valid HTML text.
    const char* description;
    const char* noun;
};

// An entry here is what makes IsModernAgentSection true. An added id gets the count table unless
// WriteModernAgentSection is given a branch for it.
static const ModernAgentTexts kModernAgentTexts[] = {
    {SectionId::kRobots,
     "The robots and crawlers (search engines, AI crawlers, tools and scripts) that requested "
     "pages of your site.",
     "robots"},
    {SectionId::kStatusCodes, "The status codes that the server answered with, by class.",
     "status codes"},
    {SectionId::kBrowserFamilies,
     "The families of the browsers used to view your site, and their major versions.",
     "browser families"},
    {SectionId::kSystems, "The operating systems that the browsers viewing your site named.",
     "operating systems"},
};

static const ModernAgentTexts* TextsOf(SectionId id);
static void WriteRobotsSummary(const ModelSection* section);
static void WriteRobotRows(const ModelSection* section);
static void WriteStatusRows(const ModelSection* section);
static void WriteCountRows(const ModelSection* section);
static void WriteVersions(const ModelSection* section, const ModelRow& row);

int IsModernAgentSection(SectionId id) {
    return TextsOf(id) != nullptr;
}

void WriteModernAgentSection(const ModelSection* section) {
    const ModernAgentTexts* texts = TextsOf(section->id);
    if (texts == nullptr) return;
    // The page's navigation builds its links from the same SectionKey, so this id is their target;
    // the heading's id serves aria-labelledby.
    const char* key = SectionKey(section->id);
    OutF("<section id=\"%s\" aria-labelledby=\"%s-title\">\n", key, key);
    OutF("<h2 id=\"%s-title\">%s</h2>\n<p>%s</p>\n", key, section->title, texts->description);
    // Comes before the test for no rows, so a report without robots still shows how many requests
    // came from people.
    if (section->id == SectionId::kRobots) WriteRobotsSummary(section);
    if (section->rows.empty()) {
        // This path leaves before the table starts and so closes the section itself.
        OutText("<p class=\"note\">No items found.</p>\n</section>\n");
        return;
    }
    // True for families and systems, which share a summary and a row writer. Robots have had their
    // own summary above; status codes get none.
    const bool counts = section->id != SectionId::kRobots && section->id != SectionId::kStatusCodes;
    if (counts) WriteModernSummary(section, texts->noun);
    // HTML wants the caption first in a table, then the column group, head and bodies. The row
    // writers therefore begin with the column group.
    OutF("<table>\n<caption class=\"sr\">%s</caption>\n", section->title);
    if (section->id == SectionId::kRobots) {
        WriteRobotRows(section);
    } else if (counts) {
        WriteCountRows(section);
    } else {
        WriteStatusRows(section);
    }
    OutText("</table>\n</section>\n");
}

static const ModernAgentTexts* TextsOf(SectionId id) {
    for (const ModernAgentTexts& texts : kModernAgentTexts)
        if (texts.id == id) return &texts;
    return nullptr;
}

// The requests by robots and by people, and the robots found.
static void WriteRobotsSummary(const ModelSection* section) {
    // A total of 0 is replaced by 1, so the shares come out as 0.00% for no hits instead of a
    // division by zero. With a total of 200, 50 robot hits give 25.00% and 150 from people 75.00%.
    const double all = section->total != 0 ? section->total : 1;
    OutF(
        "<p class=\"summary\"><strong>%ld</strong> of the requests (<strong>%0.2f%%</strong>) "
        "were from robots, <strong>%ld</strong> (<strong>%0.2f%%</strong>) from people. ",
        static_cast<long>(section->robotHits), section->robotHits * 100.0 / all,
        static_cast<long>(section->peopleHits), section->peopleHits * 100.0 / all);
    OutF("<strong>%ld</strong> distinct robots were found.</p>\n",
         static_cast<long>(section->distinct));
}

// Column group, head and cells must keep the same order of six columns, as the class of each col
// applies by position.
static void WriteRobotRows(const ModelSection* section) {
    OutText(
        "<colgroup><col><col class=\"p\"><col class=\"n\"><col class=\"p\"><col class=\"p\">"
        "<col class=\"p\"></colgroup>\n");
    OutText(
        "<thead><tr><th scope=\"col\">Robot</th><th scope=\"col\">Kind</th>"
        "<th scope=\"col\" class=\"num\">Hits</th><th scope=\"col\" class=\"num\">Bytes</th>"
        "<th scope=\"col\" class=\"num\">% of Total</th>"
        "<th scope=\"col\" class=\"num\">Last Visit</th></tr></thead>\n<tbody>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td class=\"item\">");
        OutHtmlUtf8(row.text);
        OutText("</td><td class=\"item\">");
        // A robot without a kind still gets its cell, empty, so the figures after it stay under
        // their headings.
        OutHtmlUtf8(row.kind != nullptr ? row.kind : "");
        OutF(
            "</td><td class=\"num\">%ld</td><td class=\"num\">%lld</td>"
            "<td class=\"num\">%0.2f%%</td>",
            static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
        // Zero-padded year first, whatever date order the report uses: 5 March 2024 is written
        // 2024-03-05.
        OutF("<td class=\"num\">%04d-%02d-%02d</td></tr>\n", static_cast<int>(row.lastVisit.year),
             static_cast<int>(row.lastVisit.month), static_cast<int>(row.lastVisit.day));
    }
    OutText("</tbody>\n");
}

// A class's heading row opens a row group before its first status.
static void WriteStatusRows(const ModelSection* section) {
    OutText(
        "<colgroup><col class=\"n\"><col class=\"p\"><col class=\"p\"><col></colgroup>\n"
        "<thead><tr><th scope=\"col\" class=\"num\">Hits</th>"
        "<th scope=\"col\" class=\"num\">Bytes</th>"
        "<th scope=\"col\" class=\"num\">% of Total</th><th scope=\"col\">Status</th></tr>"
        "</thead>\n");
    // The class of the last heading written; null until there is one.
    const char* group = nullptr;
    bool open = false;
    for (const ModelRow& row : section->rows) {
        // Compares the text, not the pointer, and just with the class before. Rows of a class must
        // therefore be adjacent, or its heading is repeated. Classes A, A, B give two bodies:
        // heading A with two rows, then heading B with one.
        if (row.group != nullptr && (group == nullptr || strcmp(group, row.group) != 0)) {
            group = row.group;
            OutText(open ? "</tbody>\n<tbody>\n" : "<tbody>\n");
            open = true;
            OutText("<tr class=\"engine\"><th colspan=\"4\" scope=\"colgroup\">");
            OutHtmlUtf8(group);
            OutText("</th></tr>\n");
        } else if (!open) {
            // A first row without a class still needs an open body. A later one stays in the body
            // already open, under the last heading.
            OutText("<tbody>\n");
            open = true;
        }
        WriteModernCountedRow(row);
    }
    if (open) OutText("</tbody>\n");
}

static void WriteCountRows(const ModelSection* section) {
    OutText(
        "<colgroup><col class=\"n\"><col class=\"p\"><col></colgroup>\n"
        "<thead><tr><th scope=\"col\" class=\"num\">Hits</th>"
        "<th scope=\"col\" class=\"num\">% of Total</th><th scope=\"col\">Item</th></tr>"
        "</thead>\n<tbody>\n");
    for (const ModelRow& row : section->rows) {
        OutF("<tr><td class=\"num\">%ld</td><td class=\"num\">%0.2f%%</td><td class=\"item\">",
             static_cast<long>(row.count), row.percent);
        OutHtmlUtf8(row.text);
        // Must run before the cell is closed, since the list of versions sits inside the item's
        // cell.
        WriteVersions(section, row);
        OutText("</td></tr>\n");
    }
    OutText("</tbody>\n");
}

// A family's versions, each with its count and its share of the section.
static void WriteVersions(const ModelSection* section, const ModelRow& row) {
    // Leaves before the list is opened, so an item without versions gets no empty list.
    if (row.subRows <= 0) return;
    const double all = section->total != 0 ? section->total : 1;
    OutText("<ul>\n");
    // The versions of all rows lie in one array of the section, and a row owns a run of it:
    // firstSubRow 3 with subRows 2 reads elements 3 and 4. The run must lie within that array.
    for (int32_t i = 0; i < row.subRows; i++) {
        const ModelSubRow& sub =
            section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
        // The share is of the section's total, not the family's: 50 hits in a family of 80, with a
        // total of 200, show as 25.00%.
        OutF("<li>%ld (%0.2f%%) ", static_cast<long>(sub.count), sub.count * 100.0 / all);
        OutHtmlUtf8(sub.text);
        OutText("</li>\n");
    }
    OutText("</ul>\n");
}

}  // namespace tw
