// The classic page's sections of robots, status codes, browser families
// and operating systems, from the report model: tables in the manner of
// the list sections, with the bytes and the robots' kinds beside.
#include "report/agent_sections.h"

#include <cstdint>
#include <cstring>

#include "common/output.h"
#include "report/section_frame.h"

namespace tw {

// Writes one finished section of the report model as an HTML table. The kTexts table decides both
// which section ids are handled and how each one looks, and IsAgentSection and WriteAgentSection
// share the same lookup in it. WriteAgentSection puts out the heading, a summary and then the row
// layout that fits the id, and closes through EndReportSection. Rows appear in the order the model
// holds them; nothing is sorted or cut here. The shares of robots and people and those of the
// versions are worked out while writing, the other percentages come ready in the rows.
struct AgentSectionTexts {
    SectionId id;
    const char* anchor;
    const char* color;
    // Must equal the number of cells in the section's table, since the summary and the "No items
    // found" row span by it: robots write six header cells, status codes four, the two count
    // tables three.
    int columns;
    const char* description;
    const char* noun;
};

// An entry added here makes IsAgentSection accept its id at once, and its rows then go through
// WriteCountRows unless WriteAgentSection gets a branch for it.
static const AgentSectionTexts kTexts[] = {
    {SectionId::kRobots, "robots", "#B0B0FF", 6,
     "This report shows the robots and crawlers (search engines, AI crawlers, tools and "
     "scripts) that requested pages of your site.",
     "robots"},
    {SectionId::kStatusCodes, "statuscodes", "#E0A060", 4,
     "This report shows the status codes that the server answered with, by class.", "status codes"},
    {SectionId::kBrowserFamilies, "browserfamilies", "#60C060", 3,
     "This report shows the families of the browsers used to view your site, and their major "
     "versions.",
     "browser families"},
    {SectionId::kSystems, "systems", "#C0C060", 3,
     "This report shows the operating systems that the browsers viewing your site named.",
     "operating systems"},
};

static const AgentSectionTexts* TextsOf(SectionId id);
static void WriteRobotsSummary(const ModelSection* section, const AgentSectionTexts* texts);
static void WriteRobotRows(const ModelSection* section);
static void WriteStatusRows(const ModelSection* section, const AgentSectionTexts* texts);
static void WriteCountRows(const ModelSection* section);
static void WriteNoItems(int columns);

int IsAgentSection(SectionId id) {
    return TextsOf(id) != nullptr;
}

// An id without an entry writes nothing at all, not even the end of a section. The section must
// not be null, as its id is read first.
void WriteAgentSection(const ReportRequest* req, const ReportModel* model,
                       const ModelSection* section) {
    const AgentSectionTexts* texts = TextsOf(section->id);
    if (texts == nullptr) return;
    WriteSectionHead(texts->anchor, texts->color, section->title, texts->columns);
    // Finishes the cell and the row that WriteSectionHead leaves open, so nothing may be written
    // between the two calls that does not belong in that cell.
    OutF("%s</td>\n", texts->description);
    OutText("</tr>\n");
    // Comes before the test for rows, so the split between robots and people still shows when no
    // robot made it into the table.
    if (section->id == SectionId::kRobots) WriteRobotsSummary(section, texts);
    if (section->rows.empty()) {
        WriteNoItems(texts->columns);
    } else if (section->id == SectionId::kRobots) {
        WriteRobotRows(section);
    } else if (section->id == SectionId::kStatusCodes) {
        WriteStatusRows(section, texts);
    } else {
        ReportSummary(section, texts->color, texts->noun);
        WriteCountRows(section);
    }
    EndReportSection(req, model);
}

static const AgentSectionTexts* TextsOf(SectionId id) {
    for (const AgentSectionTexts& texts : kTexts)
        if (texts.id == id) return &texts;
    return nullptr;
}

// The requests by robots and by people, and the robots found.
static void WriteRobotsSummary(const ModelSection* section, const AgentSectionTexts* texts) {
    // With no hits the divisor becomes 1, so both shares print as 0.00% instead of dividing by
    // zero. With 25 robot hits and 75 from people they are 25.00% and 75.00%.
    const double all = section->total != 0 ? section->total : 1;
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\"><b>Summary:</b></td>\n", texts->color);
    // The label cell takes one column, so the text spans the rest: 6 - 1 = 5.
    OutF("<td colspan=%d bgcolor=\"%s\">", texts->columns - 1, texts->color);
    OutF(
        "<b>%ld</b> of the requests (<b>%0.2f%%</b>) were from robots, <b>%ld</b> "
        "(<b>%0.2f%%</b>) from people.<br>\n",
        static_cast<long>(section->robotHits), section->robotHits * 100.0 / all,
        static_cast<long>(section->peopleHits), section->peopleHits * 100.0 / all);
    // Counted before the table is cut to its limits, so it can exceed the number of rows listed
    // below.
    OutF("<b>%ld</b> distinct robots were found.", static_cast<long>(section->distinct));
    OutText("</td>\n</tr>\n");
}

static void WriteRobotRows(const ModelSection* section) {
    OutText("<tr><td><b>Robot</b></td><td><b>Kind</b></td>");
    OutText("<td align=\"center\"><b>Hits</b></td><td align=\"center\"><b>Bytes</b></td>");
    OutText("<td align=\"center\"><b>% of Total</b></td>");
    OutText("<td align=\"center\"><b>Last Visit</b></td></tr>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td>");
        OutHtml(row.text);
        OutText("</td><td>");
        OutHtml(row.kind != nullptr ? row.kind : "");
        // The casts make each argument fit its conversion, %ld or %lld, whatever width the model's
        // integer types have on the platform.
        OutF(
            "</td><td align=center>%ld</td><td align=center>%lld</td>"
            "<td align=center>%0.2f%%</td>",
            static_cast<long>(row.count), static_cast<long long>(row.bytes), row.percent);
        OutF("<td align=center>%04d-%02d-%02d</td></tr>\n", static_cast<int>(row.lastVisit.year),
             static_cast<int>(row.lastVisit.month), static_cast<int>(row.lastVisit.day));
    }
}

// A class's heading row before its first status.
static void WriteStatusRows(const ModelSection* section, const AgentSectionTexts* texts) {
    OutText("<tr><td align=\"center\" width=\"10%\"><b>Hits</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>Bytes</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>% of Total</b></td>");
    OutText("<td><b>Status</b></td></tr>\n");
    // The class last given a heading. Rows of one class must stand together, or its heading
    // repeats: 200, 206, 301 give one heading before 200 and one before 301. The names are
    // compared as text, so equal names at different addresses count as one class.
    const char* group = nullptr;
    for (const ModelRow& row : section->rows) {
        if (row.group != nullptr && (group == nullptr || strcmp(group, row.group) != 0)) {
            group = row.group;
            OutF("<tr><td colspan=4 bgcolor=\"%s\"><b>", texts->color);
            OutHtml(group);
            OutText("</b></td></tr>\n");
        }
        WriteCountedRow(row);
    }
}

// Count, share and item; a family's versions below it, each with its own
// count and share.
static void WriteCountRows(const ModelSection* section) {
    OutText("<tr><td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>% of Total</b></td>");
    OutText("<td><b>Item</b></td></tr>\n");
    // A version's share is taken from the whole section, like its family's: with a total of 200, a
    // family of 50 shows 25.00% and its version with 20 hits shows 10.00%, not 40%.
    const double all = section->total != 0 ? section->total : 1;
    for (const ModelRow& row : section->rows) {
        OutF("<tr><td align=center>%ld</td><td align=center>%0.2f%%</td><td>",
             static_cast<long>(row.count), row.percent);
        OutHtml(row.text);
        if (row.subRows > 0) OutText("\n<font size=\"-1\" face=\"Arial,Helv\">");
        for (int32_t i = 0; i < row.subRows; i++) {
            // The versions of all families lie in one vector, and a row owns a run of it:
            // firstSubRow 3 with subRows 2 reads entries 3 and 4.
            const ModelSubRow& sub =
                section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
            OutF("<br>\n&nbsp;&nbsp;<i>%ld&nbsp;(%0.2f%%)&nbsp;", static_cast<long>(sub.count),
                 sub.count * 100.0 / all);
            OutHtml(sub.text);
            OutText("</i>");
        }
        // Has to test the same condition as the opening font tag above, so that the tags stay
        // paired.
        if (row.subRows > 0) OutText("\n</font>\n");
        OutText("</td></tr>\n");
    }
}

static void WriteNoItems(int columns) {
    OutF("<tr>\n<td colspan=\"%d\"><i><b>No items found</b></i></td>\n</tr>\n", columns);
}

}  // namespace tw
