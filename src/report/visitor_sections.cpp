// The classic page's visitors and countries sections: tables in the manner
// of the robots section, with the bytes beside the counts.
#include "report/visitor_sections.h"

#include <cstdint>

#include "common/output.h"
#include "report/section_frame.h"

namespace tw {

// Writes two optional tables of the classic page, visitors per day and requests per country. Both
// go through WriteVisitorSection, which picks color, width and texts by the section's id, then
// writes either a single message row or a summary followed by the rows. The column counts below
// drive the title row, the message row and the summary's span, so they must agree with the cells
// the row writers produce.
static constexpr char kVisitorsColor[] = "#A0D0D0";
static constexpr char kCountriesColor[] = "#D0B0E0";
// Day, visitors, hits, bytes and percentage, as WriteVisitorRows lays them out.
static constexpr int kVisitorColumns = 5;
// Hits, bytes, percentage and country, the four cells of WriteCountedRow.
static constexpr int kCountryColumns = 4;

static void WriteVisitorsSummary(const ReportModel* model, const ModelSection* section);
static void WriteVisitorRows(const ModelSection* section);
static void WriteCountriesSummary(const ModelSection* section);
static void WriteCountryRows(const ModelSection* section);
static void WriteOneRow(const char* text, int italic, int columns);

// Tells which sections WriteVisitorSection can write. That function treats every id other than
// kVisitors as countries, so an id should pass this test first.
int IsVisitorSection(SectionId id) {
    return id == SectionId::kVisitors || id == SectionId::kCountries;
}

void WriteVisitorSection(const ReportRequest* req, const ReportModel* model,
                         const ModelSection* section) {
    const int visitors = section->id == SectionId::kVisitors;
    const int columns = visitors ? kVisitorColumns : kCountryColumns;
    // The section key serves as the anchor here, so the keys of these two sections must stay equal
    // to their targets in the jump bar.
    WriteSectionHead(SectionKey(section->id), visitors ? kVisitorsColor : kCountriesColor,
                     section->title, columns);
    OutText(visitors ? "This report shows the unique visitors of each day: a visitor is one "
                       "client address with one browser (user agent) on one day."
                     : "This report shows the countries of the client addresses, from the "
                       "country database.");
    OutText("</td>\n</tr>\n");
    // The note is tested before the empty rows, so that a section that could not be counted gives
    // its reason instead of claiming that no items were found.
    if (section->note != nullptr) {
        WriteOneRow(section->note, 0, columns);
    } else if (section->rows.empty()) {
        WriteOneRow("No items found", 1, columns);
    } else if (visitors) {
        WriteVisitorsSummary(model, section);
        WriteVisitorRows(section);
    } else {
        WriteCountriesSummary(section);
        WriteCountryRows(section);
    }
    EndReportSection(req, model);
}

// Needs the model as well as the section, because the number of requests comes from the report
// header. The section's total holds the visitors and its distinct the days. As a visitor is
// defined per day, a client that returns on three days counts as three.
static void WriteVisitorsSummary(const ReportModel* model, const ModelSection* section) {
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\"><b>Summary:</b></td>\n", kVisitorsColor);
    // The label cell takes one column and this cell the remaining four.
    OutF("<td colspan=%d bgcolor=\"%s\">", kVisitorColumns - 1, kVisitorsColor);
    OutF("<b>%ld</b> unique visitors over <b>%ld</b> days made <b>%ld</b> requests.",
         static_cast<long>(section->total), static_cast<long>(section->distinct),
         static_cast<long>(model->header.hits));
    OutText("</td>\n</tr>\n");
}

static void WriteVisitorRows(const ModelSection* section) {
    OutText("<tr><td><b>Day</b></td><td align=\"center\"><b>Visitors</b></td>");
    OutText("<td align=\"center\"><b>Hits</b></td><td align=\"center\"><b>Bytes</b></td>");
    OutText("<td align=\"center\"><b>% of Visitors</b></td></tr>\n");
    for (const ModelRow& row : section->rows) {
        OutText("<tr><td>");
        OutHtml(row.text);
        // In this section count holds the day's visitors and hits its requests. The percentage is
        // the share of visitors, not of hits: 30 of 120 visitors gives 25.00%.
        OutF(
            "</td><td align=center>%ld</td><td align=center>%ld</td><td align=center>%lld</td>"
            "<td align=center>%0.2f%%</td></tr>\n",
            static_cast<long>(row.count), static_cast<long>(row.hits),
            static_cast<long long>(row.bytes), row.percent);
    }
}

// Here total is the number of requests and distinct the number of countries, the reverse of the
// order in which the visitors summary treats requests and items.
static void WriteCountriesSummary(const ModelSection* section) {
    OutText("<tr>\n");
    OutF("<td bgcolor=\"%s\" align=\"center\"><b>Summary:</b></td>\n", kCountriesColor);
    OutF("<td colspan=%d bgcolor=\"%s\">", kCountryColumns - 1, kCountriesColor);
    OutF("<b>%ld</b> requests came from <b>%ld</b> countries.", static_cast<long>(section->total),
         static_cast<long>(section->distinct));
    OutText("</td>\n</tr>\n");
}

// The header cells must keep the order of WriteCountedRow, which writes the rows and puts the item
// last.
static void WriteCountryRows(const ModelSection* section) {
    OutText("<tr><td align=\"center\"><b>Hits</b></td><td align=\"center\"><b>Bytes</b></td>");
    OutText("<td align=\"center\"><b>% of Total</b></td><td><b>Country</b></td></tr>\n");
    for (const ModelRow& row : section->rows) {
        WriteCountedRow(row);
    }
}

// Writes one message across the full width of the table. The text is escaped, so a note may hold
// any characters but no markup; the italic flag adds the tags around it instead.
static void WriteOneRow(const char* text, int italic, int columns) {
    OutF("<tr>\n<td colspan=\"%d\">%s", columns, italic ? "<i><b>" : "");
    OutHtml(text);
    OutF("%s</td>\n</tr>\n", italic ? "</b></i>" : "");
}

}  // namespace tw
