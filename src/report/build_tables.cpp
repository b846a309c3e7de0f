// The table sections of the report model: which rows of a list are shown,
// their shares, links and sub-rows, and the search phrases by engine.
#include "report/build_tables.h"

#include <cstring>

#include "analysis/list.h"
#include "classify/browser.h"
#include "classify/network.h"
#include "common/output.h"
#include "common/text.h"
#include "search/phrases.h"
#include "search/search.h"

namespace tw {

// A site address followed by an item, for the links of the URL tables.
static constexpr int kLinkSize = 2 * kFieldSize;

// How the texts of a list's rows become the rows' texts and links.
enum class RowTexts {
    kPlain,      // the text, no link
    kNetwork,    // the text's label from the networks file, no link
    kRequests,   // linked under the site, unless a full address; sub-rows below
    kReferrals,  // linked as it stands
};

// What each list's section takes from the run: its section, the base of
// its percentages and its rows' texts. The bad URLs and bad referrers take
// their shares of all requests, as the URLs do.
struct ListFacts {
    SectionId id;
    int32_t AnalysisState::*total;
    RowTexts texts;
};

static const ListFacts kListFacts[kListKinds] = {
    {SectionId::kUrls, &AnalysisState::requestHits, RowTexts::kRequests},
    {SectionId::kReferrers, &AnalysisState::referrerHits, RowTexts::kReferrals},
    {SectionId::kBrowsers, &AnalysisState::browserHits, RowTexts::kPlain},
    {SectionId::kBadUrls, &AnalysisState::requestHits, RowTexts::kRequests},
    {SectionId::kBadReferrers, &AnalysisState::requestHits, RowTexts::kReferrals},
    {SectionId::kDomains, &AnalysisState::domainHits, RowTexts::kPlain},
    {SectionId::kDomainTypes, &AnalysisState::domainTypeHits, RowTexts::kNetwork},
};

static void AddShownRows(const ReportRequest* req, CountItem** list, const TopNLimit* limit,
                         RowTexts texts, ModelSection* section, ReportModel* model);
static void SetRowText(const ReportRequest* req, CountItem* item, RowTexts texts, ModelRow* row,
                       ModelSection* section, ReportModel* model);
static const char* SiteLink(const ReportRequest* req, const char* text, ReportModel* model);
static void AddSubRows(CountItem* item, ModelRow* row, ModelSection* section);
static ModelBrands BrandShares(int32_t browserHits);
static double ShareOf(int32_t count, int32_t total);

int64_t TopNShownRows(const CountItem* list, const TopNLimit* limit) {
    return ListHeadRows(HeadRows{limit->top, limit->topIsPercent}, ListLength(list));
}

void BuildListSection(const ReportRequest* req, AnalysisState* state, ListKind kind,
                      ReportModel* model) {
    const ReportSwitch& sw = SwitchOf(req, kind);
    if (!sw.enabled) return;
    const ListFacts& facts = kListFacts[ListIndex(kind)];
    CountItem** list = ListOf(state, kind);
    ModelSection* section = AppendTableSection(model, facts.id, sw);
    section->distinct = ListLength(*list);
    section->total = state->*facts.total;
    if (facts.id == SectionId::kBrowsers) section->brands = BrandShares(state->browserHits);
    TopNLimit limit = {sw.top, sw.topIsPercent, sw.greater};
    AddShownRows(req, list, &limit, facts.texts, section, model);
}

void BuildSearchSection(const ReportRequest* req, ReportModel* model) {
    if (!req->search.enabled) return;
    ModelSection* section = AppendTableSection(model, SectionId::kSearch, req->search);
    section->defaultEngines = SearchNoConfigDefinitions() == 1;
    int32_t allHits = SearchHitsSearch();
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) {
        int32_t phrases = ListLength(engine->phrases);
        section->distinct += phrases;
        if (phrases == 0) continue;
        ModelEngine shown;
        shown.name = engine->name;
        // The home page comes from the configuration file; only a web
        // address is linked, so that a definition cannot plant a script
        // link.
        shown.link = IsSafeLinkTarget(engine->url, LinkScope::kWeb) ? engine->url : nullptr;
        shown.hits = TotalList(engine->phrases);
        shown.share = ShareOf(shown.hits, allHits);
        size_t firstRow = section->rows.size();
        TopNLimit limit = {req->search.top, 0, req->search.greater};
        AddShownRows(req, &engine->phrases, &limit, RowTexts::kPlain, section, model);
        for (size_t i = firstRow; i < section->rows.size(); i++) {
            section->rows[i].engine = static_cast<int32_t>(section->engines.size());
            section->rows[i].percent = ShareOf(section->rows[i].count, shown.hits);
        }
        section->engines.push_back(shown);
    }
}

// Sorts *list by count as far as the shown rows go and appends them,
// ranked from 1 within the list.
static void AddShownRows(const ReportRequest* req, CountItem** list, const TopNLimit* limit,
                         RowTexts texts, ModelSection* section, ReportModel* model) {
    int64_t percentLimit = static_cast<int64_t>(ListLength(*list)) * limit->top / 100;
    *list = SortListHead(*list, TopNShownRows(*list, limit));
    int64_t number = 0;
    for (CountItem* item = *list; item != nullptr; item = item->next) {
        number++;
        if (item->count < limit->greater) break;
        if (limit->top != 0 && (limit->topIsPercent ? number > percentLimit : number > limit->top))
            break;
        ModelRow row;
        row.rank = number;
        row.count = item->count;
        row.percent = ShareOf(item->count, section->total);
        row.bytes = kNotCounted;
        row.engine = -1;
        row.firstSubRow = static_cast<int32_t>(section->subRows.size());
        row.subRows = 0;
        SetRowText(req, item, texts, &row, section, model);
        section->rows.push_back(row);
    }
}

static void SetRowText(const ReportRequest* req, CountItem* item, RowTexts texts, ModelRow* row,
                       ModelSection* section, ReportModel* model) {
    row->text = item->text;
    row->link = nullptr;
    switch (texts) {
        case RowTexts::kPlain:
            break;
        case RowTexts::kNetwork: {
            // Resolved into a copy: an item holds no more than its own
            // text, and a label is longer than the code it replaces.
            char label[kFieldSize];
            CopyText(label, item->text);
            ResolveItem(label, req->networks);
            row->text = KeepModelText(model, label);
            break;
        }
        case RowTexts::kRequests:
            row->link = SiteLink(req, item->text, model);
            AddSubRows(item, row, section);
            break;
        case RowTexts::kReferrals:
            row->link = IsSafeLinkTarget(item->text) ? item->text : nullptr;
            break;
    }
}

// A requested URL's target: itself when it is a full address, else under
// the site address; null when that is not a safe target.
static const char* SiteLink(const ReportRequest* req, const char* text, ReportModel* model) {
    if (strlen(text) > 8 && (strncmp(text + 3, "://", 3) == 0 || strncmp(text + 4, "://", 3) == 0 ||
                             strncmp(text + 5, "://", 3) == 0))
        return IsSafeLinkTarget(text) ? text : nullptr;
    char target[kLinkSize];
    FormatText(target, "%s%s", req->homeUrl, text);
    return IsSafeLinkTarget(target) ? KeepModelText(model, target) : nullptr;
}

// A bad URL's referrers, most frequent first.
static void AddSubRows(CountItem* item, ModelRow* row, ModelSection* section) {
    if (item->subList == nullptr) return;
    item->subList = SortList(item->subList);
    for (CountItem* sub = item->subList; sub != nullptr; sub = sub->next) {
        const char* link = IsSafeLinkTarget(sub->text) ? sub->text : nullptr;
        section->subRows.push_back(ModelSubRow{sub->count, sub->text, link});
        row->subRows++;
    }
}

// The shares below one per cent are written as 0, as they always were.
static ModelBrands BrandShares(int32_t browserHits) {
    ModelBrands brands;
    brands.navigatorHits = NavCount();
    brands.msieHits = MsieCount();
    brands.navigatorShare = ShareOf(brands.navigatorHits, browserHits);
    brands.msieShare = ShareOf(brands.msieHits, browserHits);
    if (brands.navigatorShare < 1) brands.navigatorShare = 0;
    if (brands.msieShare < 1) brands.msieShare = 0;
    return brands;
}

// count's percentage of total; 0 when total is 0.
static double ShareOf(int32_t count, int32_t total) {
    return total != 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
}

}  // namespace tw
