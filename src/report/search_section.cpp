// The search phrases section of the report and the engine listing of the
// debugging output.
#include "report/search_section.h"

#include <cstdint>

#include "analysis/list.h"
#include "common/output.h"
#include "pages/product.h"
#include "report/section_frame.h"
#include "report/top_n.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {

static const char kSearchColor[] = "#40C080";

void WriteSearchSection(const ReportRequest* req) {
    if (!req->search.enabled) return;
    int32_t n = 0;
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) {
        engine->phraseCount = ListLength(engine->phrases);
        n += engine->phraseCount;
    }
    WriteSectionHead("search", kSearchColor, "Search Phrases", n != 0 ? 2 : 1);
    OutText(
        "This report shows the phrases submitted to the popular search engines by users looking "
        "for your site's content.");
    if (SearchNoConfigDefinitions() == 1) {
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
    ReportSummary(n, req->search.top, req->search.topIsPercent, req->search.greater, kSearchColor,
                  "phrases");
    if (n != 0) {
        OutText("<tr>\n<td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
        OutText("<td><b>Phrase</b></td></tr>\n");
        for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next)
            DisplayEnginePhrases(req, engine);
    } else {
        OutText("<tr>\n<td><b><i>No search phrases found</i></b></td>\n</tr>\n");
    }
    EndReportSection(req);
}

void DisplayEnginePhrases(const ReportRequest* req, SearchEngine* engine) {
    if (engine->phraseCount == 0) return;
    int32_t total = TotalList(engine->phrases);
    int32_t hits = SearchHitsSearch();
    double share = hits != 0 ? static_cast<double>(total) / hits * 100.0 : 0.0;

    OutF("<tr>\n<td colspan=2 align=\"left\" bgcolor=\"%s\">&nbsp;<i>Results from ", kSearchColor);
    // The home page comes from the configuration file; only a web address
    // becomes a link, so that a definition cannot plant a script link.
    OutLink(engine->url, engine->name, LinkScope::kWeb);
    OutF(" (%ld hits total, which is %0.0f%% of all search engines referrals)</i></td>\n</tr>\n",
         static_cast<long>(total), share);

    // top is a number of rows per engine, whatever topIsPercent says.
    TopNLimit limit = {req->search.top, 0, req->search.greater};
    WriteTopNRows(req, &engine->phrases, &limit, TopNRows::kPhrases, total);
}

void OutputSearchDebugInfo() {
    OutText("The following search engines are defined in the Tallywhirl configuration file:<p>\n");
    if (SearchFirstEngine() == nullptr) {
        OutText("No search engines defined.<p>\n");
        return;
    }
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) {
        OutText("<b>");
        OutHtml(engine->name);
        OutText(":</b><br>\n");
        if (engine->url[0] != '\0') {
            OutText("URL: ");
            OutHtml(engine->url);
            OutText("<br>\n");
        } else {
            OutText("No URL defined.<br>\n");
        }
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            OutText("Domain: ");
            OutHtml(rule->domain);
            OutText("<br>\n");
            OutText("Vars:");
            for (SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
                OutText(" ");
                OutHtml(var->name);
            }
            OutText("<br>\n");
        }
    }
}

}  // namespace tw
