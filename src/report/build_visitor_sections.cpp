// The visitors and countries sections of the report model.
#include "report/build_visitor_sections.h"

#include <algorithm>
#include <vector>

#include "analysis/country_tally.h"
#include "analysis/visitor_tally.h"
#include "classify/country_names.h"
#include "common/civil_day.h"
#include "common/text.h"

namespace tw {

// Turns the run's tallies of visitors per day and hits per country into two table sections
// appended to the model. Each builder appends its section first, then sets the totals that the
// rows' shares are taken from, then adds the rows. The visitor rows follow the calendar, while the
// country rows come from a ranking that is already cut to the switch's limits. Row texts are
// pointers, so text composed in a local buffer is handed to KeepModelText before the buffer goes
// out of scope.
static const char kNoDatabaseNote[] =
    "No country database is configured (the CountryDatabase setting names one).";
static const char kUnreadableNote[] =
    "The country database could not be read (the error log names it and the cause).";

static void BuildVisitors(const VisitorTally* tally, ReportModel* model, const ReportSwitch& sw);
static void BuildCountries(const CountryTally* tally, ReportModel* model, const ReportSwitch& sw);
static std::vector<int> RankCountries(const CountryTally* tally, const ReportSwitch& sw);
static const char* CountryText(const CountryTally* tally, int slot, ReportModel* model,
                               const char** code);
static double ShareOf(int64_t part, int64_t whole);

void BuildVisitorSections(const ReportRequest* req, const AnalysisState* state,
                          ReportModel* model) {
    // A section needs both its switch and its tally; without either one, nothing is appended, not
    // even an empty section.
    if (req->visitors.enabled && state->visitors != nullptr)
        BuildVisitors(state->visitors, model, req->visitors);
    if (req->countries.enabled && state->countries != nullptr)
        BuildCountries(state->countries, model, req->countries);
}

// A visitor of two days counts on each: the range's visitors are the sum
// of its days'.
static void BuildVisitors(const VisitorTally* tally, ReportModel* model, const ReportSwitch& sw) {
    ModelSection* section = AppendTableSection(model, SectionId::kVisitors, sw);
    int64_t visitors = 0;
    // Summed ahead of the rows because each row's share needs the whole. The shares use this
    // 64-bit sum, not the narrowed total.
    for (int32_t i = 0; i < tally->days; i++) visitors += tally->perDay[i].visitors;
    section->total = static_cast<int32_t>(visitors);
    int64_t rank = 0;
    for (int32_t i = 0; i < tally->days; i++) {
        const VisitorDay& day = tally->perDay[i];
        // A day without hits gets no row and uses up no rank: hits of 5, 0 and 3 give ranks 1 and
        // 2, the second on the third day.
        if (day.hits == 0) continue;
        int64_t year = 0;
        int month = 0;
        int mday = 0;
        CivilFromDays(static_cast<int64_t>(tally->firstDay) + i, &year, &month, &mday);
        char text[kFieldSize];
        FormatText(text, "%04lld-%02d-%02d", static_cast<long long>(year), month, mday);
        // The empty braces keep fields not set below, such as link and code, from holding
        // indeterminate values.
        ModelRow row = {};
        row.rank = ++rank;
        row.count = static_cast<int32_t>(day.visitors);
        row.percent = ShareOf(day.visitors, visitors);
        row.bytes = day.bytes;
        row.text = KeepModelText(model, text);
        // Engine numbers start at 0, so a row outside the search phrases needs -1.
        row.engine = -1;
        row.hits = day.hits;
        section->rows.push_back(row);
    }
    section->distinct = static_cast<int32_t>(section->rows.size());
}

static void BuildCountries(const CountryTally* tally, ReportModel* model, const ReportSwitch& sw) {
    ModelSection* section = AppendTableSection(model, SectionId::kCountries, sw);
    // Without a readable database the section still appears, with a note in place of rows.
    if (tally->state != CountryDbState::kRead) {
        section->note =
            tally->state == CountryDbState::kNotConfigured ? kNoDatabaseNote : kUnreadableNote;
        return;
    }
    int64_t total = 0;
    for (int slot = 0; slot < kCountrySlots; slot++) {
        total += tally->hits[slot];
        // Unknown hits count in the total but are not a country: 6 hits for one country and 4
        // unknown give a total of 10, 1 distinct and a share of 60% for that country.
        if (slot != kUnknownCountry && tally->hits[slot] > 0) section->distinct++;
    }
    section->total = static_cast<int32_t>(total);
    int64_t rank = 0;
    for (int slot : RankCountries(tally, sw)) {
        ModelRow row = {};
        row.rank = ++rank;
        row.count = tally->hits[slot];
        row.percent = ShareOf(tally->hits[slot], total);
        row.bytes = tally->bytes[slot];
        row.text = CountryText(tally, slot, model, &row.code);
        row.engine = -1;
        section->rows.push_back(row);
    }
}

// Most hits first, ties by code with the unknown last (its slot is the
// last), then cut as a list's table is cut: at the first row below
// greater, or past top rows (top per cent of the countries).
static std::vector<int> RankCountries(const CountryTally* tally, const ReportSwitch& sw) {
    std::vector<int> slots;
    // Slots without hits are left out here, so a greater of 0 does not bring in empty rows.
    for (int slot = 0; slot < kCountrySlots; slot++)
        if (tally->hits[slot] > 0) slots.push_back(slot);
    std::sort(slots.begin(), slots.end(), [tally](int a, int b) {
        return tally->hits[a] != tally->hits[b] ? tally->hits[a] > tally->hits[b] : a < b;
    });
    // Rounded down, and the unknown slot counts when it has hits: 25 slots at 10 per cent show 2
    // rows. A top of 0 sets no limit.
    const int64_t percentLimit = static_cast<int64_t>(slots.size()) * sw.top / 100;
    size_t shown = 0;
    for (; shown < slots.size(); shown++) {
        const int64_t number = static_cast<int64_t>(shown) + 1;
        if (tally->hits[slots[shown]] < sw.greater) break;
        if (sw.top > 0 && (sw.topIsPercent ? number > percentLimit : number > sw.top)) break;
    }
    slots.resize(shown);
    return slots;
}

// "Germany (DE)": the database's name, else the table's, else the code
// alone (a code the table does not know); *code the code in the model.
static const char* CountryText(const CountryTally* tally, int slot, ReportModel* model,
                               const char** code) {
    if (slot == kUnknownCountry) {
        *code = nullptr;
        return "Unknown";
    }
    char letters[kCountryCodeSize];
    CountryCodeOfSlot(slot, letters);
    *code = KeepModelText(model, letters);
    const char* name =
        tally->names[slot][0] != '\0' ? tally->names[slot] : CountryNameOfCode(letters);
    // The kept code serves as the row's text too, so one copy is enough.
    if (name == nullptr) return *code;
    char text[kFieldSize];
    FormatText(text, "%s (%s)", name, letters);
    return KeepModelText(model, text);
}

static double ShareOf(int64_t part, int64_t whole) {
    // A whole of 0 gives 0 instead of a division by zero.
    return whole != 0 ? static_cast<double>(part) / static_cast<double>(whole) * 100.0 : 0.0;
}

}  // namespace tw
