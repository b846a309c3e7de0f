// The modern report page: its header from the model's header, the
// navigation between sections, and each section by the writer of its
// kind (a table, the search phrases or a chart).
#include "report/modern_page.h"

#include "common/number.h"
#include "common/output.h"
#include "common/superlong.h"
#include "common/utf8_html.h"
#include "pages/modern_frame.h"
#include "report/modern_agent_sections.h"
#include "report/modern_charts.h"
#include "report/modern_tables.h"
#include "report/modern_vhost_section.h"
#include "report/modern_visitor_sections.h"
#include "report/report_header.h"

namespace tw {

// Writes the modern page from top to bottom: title block, facts of the request, totals, navigation
// and then the sections. WriteModernPage drives it all, and since the helpers write straight to
// the output, the order of its calls is the order of the page. When no log reaches the range, the
// page ends after the facts with a warning. Otherwise the sections follow in the model's order,
// each handed to a writer picked by its id.
static void WriteTitleBlock(const ReportRequest* req, const ModelHeader* header);
static void WriteFacts(const ModelHeader* header);
static void WriteFact(const char* label, const char* value);
static void WriteCards(const ModelHeader* header);
static void WriteCard(const char* label, int32_t count, SuperLong bytes, int withSuffix);
static void WriteMemoryWarning(const ModelHeader* header);
static void WriteNavigation(const ReportModel* model);

void WriteModernPage(const ReportRequest* req, const ReportModel* model) {
    const ModelHeader* header = &model->header;
    if (req->extraHeader != nullptr) {
        // The administrator's own markup, unescaped by design.
        OutText("<!-- Begin extra header -->\n");
        // A null extra header skips the two marker comments as well; an empty one still writes
        // them.
        OutText(req->extraHeader);
        OutText("\n<!-- End extra header -->\n");
    }
    WriteTitleBlock(req, header);
    OutText("<main>\n");
    WriteFacts(header);
    // Leaves before the cards and sections, which would have no figures to show. The path closes
    // main and flushes for itself, because it skips the code below that does so.
    if (header->logsInRange == 0) {
        OutText(
            "<p class=\"warn\" role=\"alert\"><strong>No log files found containing date range "
            "specified. Please go back to the Report Request Form and try a different date "
            "range.</strong></p>\n</main>\n");
        if (req->flushToServer) OutFlush();
        return;
    }
    WriteCards(header);
    WriteMemoryWarning(header);
    WriteNavigation(model);
    // Sends the top of the page on before the first section is written, so a reader need not wait
    // for the sections to see the totals.
    if (req->flushToServer) OutFlush();
    for (const ModelSection& section : model->sections) {
        // The first test that matches picks the writer, and the last branch takes whatever is
        // left: a new kind of section without a branch here is written as a list. The agent and
        // chart writers return without output for an id missing from their own tables, so the
        // tests here must agree with those tables.
        if (section.id == SectionId::kSearch)
            WriteModernSearchSection(&section);
        else if (IsModernAgentSection(section.id))
            WriteModernAgentSection(&section);
        else if (IsModernVisitorSection(section.id))
            WriteModernVisitorSection(model, &section);
        else if (section.id == SectionId::kVhosts)
            WriteModernVhostSection(&section);
        else if (SectionIsChart(section.id))
            WriteModernChart(model, &section);
        else
            WriteModernListSection(&section);
        // The closing main tag below comes after the last of these flushes.
        if (req->flushToServer) OutFlush();
    }
    OutText("</main>\n");
}

// The logo, the product, the report's title and the site.
static void WriteTitleBlock(const ReportRequest* req, const ModelHeader* header) {
    OutText("<header class=\"top\">\n<img src=\"");
    // Escaped because it lands inside a quoted attribute. The slash before the file name is added
    // by the next text, so the path needs none at its end.
    OutHtmlUtf8(ModernImagePath(req));
    OutText("/tw15-reg.gif\" width=\"278\" height=\"75\" alt=\"Tallywhirl logo\">\n<div>\n");
    OutText("<p class=\"product\">Quorvane Software Tallywhirl</p>\n<h1>");
    OutHtmlUtf8(header->title);
    OutText("</h1>\n<p class=\"site\">");
    OutHtmlUtf8(header->site);
    OutText("</p>\n</div>\n</header>\n");
}

// What was asked for: the path, the range, the restrictions that are set
// and the date of the report.
static void WriteFacts(const ModelHeader* header) {
    const DateOrder order = header->dateOrder;
    char rangeStart[kDateRangeSize];
    char rangeEnd[kDateRangeSize];
    // sizeof gives the full buffer size because these are local arrays; on a pointer it would give
    // the pointer's size. Both ends of the range use the report's own date order, as does the
    // report date.
    FormatRangeDate(rangeStart, sizeof rangeStart, header->rangeStartText, order);
    FormatRangeDate(rangeEnd, sizeof rangeEnd, header->rangeEndText, order);
    char reportDate[kReportDateSize];
    FormatReportDate(reportDate, sizeof reportDate, header->reportTime, order);

    OutText("<dl class=\"facts\">\n");
    // Written even when empty, unlike the restrictions below.
    WriteFact("URL Analyzed", header->findPath);
    // Checked digits by now, but they came from the request: escaped all
    // the same.
    OutText("<dt>Date Range Analyzed</dt><dd>");
    OutHtmlUtf8(rangeStart);
    OutText(" - ");
    OutHtmlUtf8(rangeEnd);
    OutText("</dd>\n");
    // An empty string means that the restriction was not set. The test reads the first character,
    // so these fields must not be null.
    if (header->authRealm[0] != '\0') WriteFact("For Authenticated Realm", header->authRealm);
    if (header->authUser[0] != '\0') WriteFact("For Authenticated User", header->authUser);
    if (header->vhost[0] != '\0') WriteFact("For Virtual Host", header->vhost);
    if (header->filterDomains[0] != '\0')
        WriteFact("Ignore Requests from Domains", header->filterDomains);
    if (header->filterFileTypes[0] != '\0')
        WriteFact("Omit Requests for Files with Extensions", header->filterFileTypes);
    // Goes out unescaped, unlike the range above, as it is formatted from the report's time and
    // not from text in the request.
    OutF("<dt>Date of Report</dt><dd>%s</dd>\n", reportDate);
    OutText("</dl>\n");
}

// The label is written as it stands and must be valid HTML, while the value is escaped. Each call
// adds one pair, so it belongs between the opening and closing dl of WriteFacts.
static void WriteFact(const char* label, const char* value) {
    OutF("<dt>%s</dt><dd>", label);
    OutHtmlUtf8(value);
    OutText("</dd>\n");
}

// Each call fills either the count or the bytes and leaves the other at zero. The cards for
// requests left out depend on the robot flags, not on the count, so a filter that left out nothing
// still shows its card with 0.
static void WriteCards(const ModelHeader* header) {
    OutText("<ul class=\"cards\">\n");
    WriteCard("HTTP Requests", header->hits, SuperLong{}, 0);
    if (header->robotsExcluded)
        WriteCard("Requests Left Out as Robots", header->robotsLeftOut, SuperLong{}, 0);
    if (header->robotsOnly)
        WriteCard("Requests Left Out as People's", header->peopleLeftOut, SuperLong{}, 0);
    WriteCard("HTTP Bytes Served", 0, header->bytes, 1);
    WriteCard("Log Bytes Read", 0, header->logBytesRead, 1);
    OutText("</ul>\n");
}

// One card: a count, or (withSuffix) a byte count with its MB/GB size.
static void WriteCard(const char* label, int32_t count, SuperLong bytes, int withSuffix) {
    char number[kCommasSize];
    FormatWithCommas(number, count, bytes.high, bytes.low);
    OutF("<li><span class=\"label\">%s</span><span class=\"figure\">%s", label, number);
    // Writes to the output itself, so it must come after the figure and before the span is closed.
    if (withSuffix) PrintMbGbSuffix(bytes.high, bytes.low);
    OutText("</span></li>\n");
}

// The warning that the memory cap dropped items, naming the lists.
static void WriteMemoryWarning(const ModelHeader* header) {
    // No dropped lists means no warning at all, not an empty box.
    if (header->droppedLists.empty()) return;
    OutText(
        "<div class=\"warn\" role=\"note\"><p><strong>Warning:</strong> Processing this report "
        "required more memory than was available. The results for the following reports may "
        "not be accurate after the top few results.</p>\n<ul>\n");
    for (const char* name : header->droppedLists) {
        OutText("<li>");
        OutHtmlUtf8(name);
        OutText("</li>\n");
    }
    OutText("</ul>\n</div>\n");
}

static void WriteNavigation(const ReportModel* model) {
    // With a single section a link would lead just to what follows anyway; with none the list
    // would be empty.
    if (model->sections.size() < 2) return;
    OutText("<nav aria-label=\"Sections\">\n<ul>\n");
    // The fragment comes from SectionKey, as do the ids that the section writers set. Changing one
    // side alone would break the links.
    for (const ModelSection& section : model->sections)
        OutF("<li><a href=\"#%s\">%s</a></li>\n", SectionKey(section.id), section.title);
    OutText("</ul>\n</nav>\n");
}

}  // namespace tw
