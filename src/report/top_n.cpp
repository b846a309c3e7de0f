// The top-N tables: the seven list sections of the report and the row
// writer they share with the search phrases.
#include "report/top_n.h"

#include <cstring>

#include "classify/network.h"
#include "common/output.h"
#include "common/text.h"
#include "report/section_frame.h"

namespace tw {

// A site address followed by an item, for the links of the URL tables.
static constexpr int kLinkSize = 2 * kFieldSize;

// The fixed texts of one top-N section.
struct ListSection {
    const char* anchor;
    const char* color;
    const char* title;
    const char* description;
    const char* noun;
    const char* kind;
};

static const ListSection kUrlSection = {
    "urls",
    "#FFDD00",
    "Top URLs Requested",
    "This report shows the most-requested pages for the days analyzed.",
    "URLs",
    "requests"};
static const ListSection kReferrerSection = {
    "referrers",
    "#00E8E8",
    "Top Referrers To Your Site",
    "This report shows the pages that visitors to your site came from.",
    "referrers",
    "referrals"};
static const ListSection kBrowserSection = {
    "browsers",
    "#00A0A0",
    "Most Common Browsers",
    "This report shows which browsers are being used to view your site.",
    "browsers",
    "browser"};
static const ListSection kBadUrlSection = {
    "badurls",
    "#D00000",
    "Bad URLs",
    "This report lists the requests that generated <i>404 Not Found</i> error messages "
    "(because the requested files didn't exist).",
    " bad URLs",
    "requests"};
static const ListSection kBadReferrerSection = {
    "badreferrers",
    "#C048A8",
    "Bad Referrers",
    "This report lists pages with invalid links to your site. Click on each link to visit the "
    "page to look for the invalid link.",
    " bad referrers",
    "referrals"};
static const ListSection kDomainSection = {
    "domains",
    "#A0A048",
    "User Domain Analysis",
    "This report shows the domain of users viewing your site.",
    "domains",
    ""};
static const ListSection kDomainTypeSection = {
    "networks",
    "#3399CC",
    "Types Of Domains",
    "This report shows the most common country or institution type of the users viewing your "
    "site.  (This is the top-level domain of the user.)",
    "origins",
    "network"};

static const ListSection* const kSections[] = {
    &kUrlSection,         &kReferrerSection, &kBrowserSection,   &kBadUrlSection,
    &kBadReferrerSection, &kDomainSection,   &kDomainTypeSection};

static void WriteRequestCell(const ReportRequest* req, CountItem* item);

void DisplayListSection(const ReportRequest* req, ListSectionId id, CountItem** list,
                        const ReportSwitch* sw, int32_t total) {
    const ListSection* section = kSections[static_cast<int>(id)];
    int32_t distinct = ListLength(*list);
    WriteSectionHead(section->anchor, section->color, section->title, 3);
    OutF("%s</td>\n", section->description);
    OutText("</tr>\n");
    ReportSummary(distinct, sw->top, sw->topIsPercent, sw->greater, section->color, section->noun);
    DisplayList(req, list, sw->top, sw->topIsPercent, sw->greater, section->kind, total);
    EndReportSection(req);
}

void DisplayList(const ReportRequest* req, CountItem** list, int32_t top, int32_t topIsPercent,
                 int32_t greater, const char* kind, int32_t total) {
    if (*list == nullptr) {
        OutText("<tr>\n<td colspan=\"3\"><i><b>No items found</b></i></td>\n</tr>\n");
        return;
    }
    OutText("<tr><td align=\"center\" width=\"10%\"><b>Quantity</b></td>");
    OutText("<td align=\"center\" width=\"10%\"><b>% of Total</b></td>");
    OutText("<td><b>Item</b></td></tr>\n");
    TopNRows rows = TopNRows::kPlain;
    if (strcmp(kind, "network") == 0)
        rows = TopNRows::kNetwork;
    else if (strcmp(kind, "referrals") == 0)
        rows = TopNRows::kReferrals;
    else if (strcmp(kind, "requests") == 0)
        rows = TopNRows::kRequests;
    TopNLimit limit = {top, topIsPercent, greater};
    WriteTopNRows(req, list, &limit, rows, total);
}

int64_t TopNShownRows(const CountItem* list, const TopNLimit* limit) {
    return ListHeadRows(HeadRows{limit->top, limit->topIsPercent}, ListLength(list));
}

void WriteTopNRows(const ReportRequest* req, CountItem** list, const TopNLimit* limit,
                   TopNRows rows, int32_t total) {
    int64_t percentLimit = static_cast<int64_t>(ListLength(*list)) * limit->top / 100;
    // Only the rows that can be shown need their order.
    *list = SortListHead(*list, TopNShownRows(*list, limit));
    int64_t number = 0;
    for (CountItem* item = *list; item != nullptr; item = item->next) {
        number++;
        if (item->count < limit->greater) break;
        if (limit->top != 0 && (limit->topIsPercent ? number > percentLimit : number > limit->top))
            break;
        if (rows == TopNRows::kPhrases) {
            OutF("<tr>\n<td align=\"center\">%ld</td>\n<td>", static_cast<long>(item->count));
            OutHtml(item->text);
            OutText("</td>\n</tr>\n");
            continue;
        }
        double percent = total != 0 ? static_cast<double>(item->count) / total * 100.0 : 0.0;
        // Resolved into a copy: an item holds no more than its own text,
        // and a description is longer than the code it replaces.
        const char* label = item->text;
        char resolved[kFieldSize];
        if (rows == TopNRows::kNetwork) {
            CopyText(resolved, item->text);
            ResolveItem(resolved, req->networks);
            label = resolved;
        }
        OutF("<tr><td align=center>%ld</td><td align=center>%0.2f%%</td>",
             static_cast<long>(item->count), percent);
        OutText("<td>");
        if (rows == TopNRows::kReferrals)
            OutLink(item->text, item->text);
        else if (rows == TopNRows::kRequests)
            WriteRequestCell(req, item);
        else
            OutHtml(label);
        OutText("</td></tr>\n");
    }
}

// A requested URL links under the site address unless it is itself a full
// address; a bad URL's referrers follow it, most frequent first.
static void WriteRequestCell(const ReportRequest* req, CountItem* item) {
    const char* text = item->text;
    if (strlen(text) > 8 && (strncmp(text + 3, "://", 3) == 0 || strncmp(text + 4, "://", 3) == 0 ||
                             strncmp(text + 5, "://", 3) == 0)) {
        OutLink(text, text);
    } else {
        char target[kLinkSize];
        FormatText(target, "%s%s", req->homeUrl, text);
        OutLink(target, text);
    }
    if (item->subList == nullptr) return;
    item->subList = SortList(item->subList);
    OutText("\n<font size=\"-1\" face=\"Arial,Helv\">");
    for (CountItem* sub = item->subList; sub != nullptr; sub = sub->next) {
        OutF("<br>\n&nbsp;&nbsp;<i>%ld&nbsp;referrer", static_cast<long>(sub->count));
        if (sub->count > 1) OutText("s");
        OutText("&nbsp;from:&nbsp;");
        OutLink(sub->text, sub->text);
        OutText("</i>");
    }
    OutText("\n</font>\n");
}

}  // namespace tw
