// The report model's fixed facts per section and its text store.
#include "report/report_model.h"

#include <cstring>

namespace tw {

// Much larger than any text the model makes (a site address and an item).
static constexpr size_t kStoreBlockSize = size_t{64} * 1024;

struct SectionFacts {
    const char* key;
    const char* title;
};

static const SectionFacts kSectionFacts[kSectionIds] = {
    {"urls", "Top URLs Requested"},
    {"referrers", "Top Referrers To Your Site"},
    {"search", "Search Phrases"},
    {"browsers", "Most Common Browsers"},
    {"badurls", "Bad URLs"},
    {"badreferrers", "Bad Referrers"},
    {"domains", "User Domain Analysis"},
    {"domaintypes", "Types Of Domains"},
    {"daily", "Daily Totals"},
    {"weekdays", "Hits Per Day of Week"},
    {"hours", "Hits Per Hour"},
    {"robots", "Robots and Crawlers"},
    {"statuscodes", "Status Codes"},
    {"browserfamilies", "Browser Families"},
    {"systems", "Operating Systems"},
    {"visitors", "Unique Visitors"},
    {"countries", "Countries"},
    {"vhosts", "Virtual Hosts"},
};

const char* SectionKey(SectionId id) {
    return kSectionFacts[static_cast<int>(id)].key;
}

const char* SectionTitle(SectionId id) {
    return kSectionFacts[static_cast<int>(id)].title;
}

int SectionIsChart(SectionId id) {
    return id == SectionId::kDaily || id == SectionId::kWeekdays || id == SectionId::kHours;
}

const char* KeepModelText(ReportModel* model, const char* text) {
    size_t size = strlen(text) + 1;
    if (model->store.empty() || model->storeUsed + size > kStoreBlockSize) {
        // A failed new ends the process (EndOnFailedNew); a text longer
        // than a block, which the builder never makes, gets one of its own.
        model->store.emplace_back(new char[size > kStoreBlockSize ? size : kStoreBlockSize]);
        model->storeUsed = 0;
    }
    char* copy = model->store.back().get() + model->storeUsed;
    memcpy(copy, text, size);
    model->storeUsed += size;
    return copy;
}

ModelSection* AppendTableSection(ReportModel* model, SectionId id, const ReportSwitch& sw) {
    model->sections.emplace_back();
    ModelSection* section = &model->sections.back();
    section->id = id;
    section->title = SectionTitle(id);
    section->top = sw.top;
    section->topIsPercent = sw.topIsPercent;
    section->greater = sw.greater;
    return section;
}

const ModelSection* FindSection(const ReportModel* model, SectionId id) {
    for (const ModelSection& section : model->sections)
        if (section.id == id) return &section;
    return nullptr;
}

}  // namespace tw
