// The Virtual Hosts section of the report model.
#include "report/build_vhost_section.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/vhost_tally.h"

namespace tw {

static std::vector<const VhostEntry*> RankedHosts(const VhostTally* tally);
static size_t ShownRows(const std::vector<const VhostEntry*>& ranked, const ReportSwitch& sw);
static ModelRow RowOfHost(int64_t rank, const VhostEntry* entry, int32_t total);

void BuildVhostSection(const ReportRequest* req, const AnalysisState* state, ReportModel* model) {
    ModelSection* section = AppendTableSection(model, SectionId::kVhosts, req->vhosts);
    section->total = state->hits;
    section->noHostHits = state->hits;
    if (state->vhosts == nullptr) return;
    const std::vector<const VhostEntry*> ranked = RankedHosts(state->vhosts);
    section->distinct = static_cast<int32_t>(ranked.size());
    int64_t named = 0;
    for (const VhostEntry* entry : ranked) named += entry->hits;
    section->noHostHits = static_cast<int32_t>(section->total - named);
    const size_t shown = ShownRows(ranked, req->vhosts);
    for (size_t i = 0; i < shown; i++)
        section->rows.push_back(RowOfHost(static_cast<int64_t>(i) + 1, ranked[i], section->total));
}

// The table's hosts, most hits first; names are distinct, so ties by name
// give one order whatever the table's layout.
static std::vector<const VhostEntry*> RankedHosts(const VhostTally* tally) {
    std::vector<const VhostEntry*> ranked;
    for (uint32_t i = 0; i < tally->capacity; i++)
        if (tally->slots[i].name[0] != '\0') ranked.push_back(&tally->slots[i]);
    std::sort(ranked.begin(), ranked.end(), [](const VhostEntry* a, const VhostEntry* b) {
        if (a->hits != b->hits) return a->hits > b->hits;
        return strcmp(a->name, b->name) < 0;
    });
    return ranked;
}

// As a list's table is cut: at the first row below greater, or past top
// rows (top per cent of them).
static size_t ShownRows(const std::vector<const VhostEntry*>& ranked, const ReportSwitch& sw) {
    const int64_t percentLimit = static_cast<int64_t>(ranked.size()) * sw.top / 100;
    size_t shown = 0;
    for (; shown < ranked.size(); shown++) {
        const int64_t number = static_cast<int64_t>(shown) + 1;
        if (ranked[shown]->hits < sw.greater) break;
        if (sw.top > 0 && (sw.topIsPercent ? number > percentLimit : number > sw.top)) break;
    }
    return shown;
}

// The row's text points into the run's counters, which outlive the
// writers as the counting lists do.
static ModelRow RowOfHost(int64_t rank, const VhostEntry* entry, int32_t total) {
    ModelRow row;
    row.rank = rank;
    row.count = entry->hits;
    row.percent = total != 0 ? static_cast<double>(entry->hits) / total * 100.0 : 0.0;
    row.bytes = entry->bytes;
    row.text = entry->name;
    row.link = nullptr;
    row.engine = -1;
    row.firstSubRow = 0;
    row.subRows = 0;
    return row;
}

}  // namespace tw
