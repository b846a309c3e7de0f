// The robots, status-code, browser-family and system sections of the
// report model, from the run's agent counters.
#include "report/build_agent_sections.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/agent_tallies.h"
#include "classify/agent_rules.h"
#include "classify/robots.h"
#include "common/text.h"

namespace tw {

// Turns the run's agent counters into model sections, one for each switch that is enabled. Robots,
// families and systems take the same path: collect the counters above zero, note how many there
// are, let RankShown sort and cut them, and make a row of each with RowOf. Status codes skip the
// ranking and stay in numeric order. Rows hold pointers to their texts, so a text formatted here
// goes through KeepModelText first. BuildRobotsFilterFigures stands apart and fills only header
// fields.
struct StatusText {
    int code;
    const char* text;
};

// The reason phrases of the registered statuses; another code shows its
// number alone.
static const StatusText kStatusTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// The classes by the first digit of the code; 0 for the hits without one.
static const char* const kStatusClasses[10] = {
    "No status",        "1xx Informational", "2xx Success", "3xx Redirection", "4xx Client Error",
    "5xx Server Error", "6xx Other",         "7xx Other",   "8xx Other",       "9xx Other",
};

// One counter of a ranked section: its index and hits.
struct Ranked {
    // The slot in the tally arrays that the counter came from: a robot, a family, a system or a
    // major version. After sorting it is the only way back to the slot's other figures, such as
    // bytes and last visit.
    int index;
    int32_t count;
    // Borrowed, not owned. It settles ties in RankShown and becomes the row's text; versions leave
    // it empty because their own sort goes by number.
    const char* name;
};

static void BuildRobots(const ReportRequest* req, const AgentTallies* tallies, ReportModel* model);
static void BuildStatusCodes(const ReportRequest* req, const AgentTallies* tallies,
                             ReportModel* model);
static void BuildFamilies(const ReportRequest* req, const AgentTallies* tallies,
                          ReportModel* model);
static void BuildSystems(const ReportRequest* req, const AgentTallies* tallies, ReportModel* model);
static std::vector<Ranked> RankShown(std::vector<Ranked> ranked, const ReportSwitch& sw);
static ModelRow RowOf(int64_t rank, int32_t count, int32_t total, const char* text);
static void AddVersionRows(const AgentTallies* tallies, int family, ModelRow* row,
                           ModelSection* section, ReportModel* model);
static const char* StatusTextOf(int code);

// Without agent tallies no section is added, not even an empty one. The order of the calls is the
// order in which the sections are appended.
void BuildAgentSections(const ReportRequest* req, const AnalysisState* state, ReportModel* model) {
    const AgentTallies* tallies = state->agents;
    if (tallies == nullptr) return;
    if (req->robots.enabled) BuildRobots(req, tallies, model);
    if (req->statusCodes.enabled) BuildStatusCodes(req, tallies, model);
    if (req->browserFamilies.enabled) BuildFamilies(req, tallies, model);
    if (req->systems.enabled) BuildSystems(req, tallies, model);
}

// Reads the analysis state itself and not its agent tallies, so the header is filled even when
// state->agents is null.
void BuildRobotsFilterFigures(const ReportRequest* req, const AnalysisState* state,
                              ModelHeader* header) {
    header->robotsExcluded = req->robotsExcluded != 0;
    header->robotsOnly = req->robotsOnly != 0;
    header->robotsLeftOut = state->robotsLeftOut;
    header->peopleLeftOut = state->peopleLeftOut;
}

static void BuildRobots(const ReportRequest* req, const AgentTallies* tallies, ReportModel* model) {
    ModelSection* section = AppendTableSection(model, SectionId::kRobots, req->robots);
    section->robotHits = tallies->robotHits;
    section->peopleHits = tallies->peopleHits;
    // The base of every share is all hits, people included, so the robots' percentages do not add
    // up to 100: with 30 robot hits and 70 from people, a robot with 12 hits shows 12%.
    section->total = tallies->robotHits + tallies->peopleHits;
    std::vector<Ranked> ranked;
    // Slot 0 is passed over, so it is neither listed nor part of distinct.
    for (int i = 1; i < kRobotSlots; i++) {
        const Robot* robot = RobotAt(i);
        // Slots without a robot are dropped here, which is why RobotAt can be dereferenced without
        // a test in the loop that builds the rows.
        if (robot != nullptr && tallies->robotCounts[i] > 0)
            ranked.push_back(Ranked{i, tallies->robotCounts[i], robot->name});
    }
    // Taken before RankShown cuts the list: with 40 robots found and a top of 10, distinct is 40
    // and the table has 10 rows.
    section->distinct = static_cast<int32_t>(ranked.size());
    int64_t rank = 0;
    for (const Ranked& shown : RankShown(ranked, req->robots)) {
        ModelRow row = RowOf(++rank, shown.count, section->total, shown.name);
        const LastVisit& last = tallies->robotLast[shown.index];
        row.bytes = tallies->robotBytes[shown.index];
        row.kind = RobotKindText(RobotAt(shown.index)->kind);
        row.lastVisit = ModelDate{last.year, last.month, last.day};
        section->rows.push_back(row);
    }
}

// Every status seen, by code, the hits without one last.
static void BuildStatusCodes(const ReportRequest* req, const AgentTallies* tallies,
                             ReportModel* model) {
    ModelSection* section = AppendTableSection(model, SectionId::kStatusCodes, req->statusCodes);
    section->total = tallies->statusHits;
    int64_t rank = 0;
    // Runs one step past the last slot so that the remainder brings slot 0 round at the end: with
    // three slots, steps 1, 2, 3 would visit codes 1, 2, 0.
    for (int step = 1; step <= kStatusSlots; step++) {
        const int code = step % kStatusSlots;
        if (tallies->statusCounts[code] == 0) continue;
        char text[kFieldSize];
        if (code == kNoStatus)
            CopyText(text, "No status");
        else if (StatusTextOf(code) != nullptr)
            FormatText(text, "%d %s", code, StatusTextOf(code));
        else
            FormatText(text, "%d", code);
        // The buffer text ends with this pass of the loop while the row keeps a pointer, so the
        // row must take what KeepModelText returns and never text itself.
        ModelRow row =
            RowOf(++rank, tallies->statusCounts[code], section->total, KeepModelText(model, text));
        row.bytes = tallies->statusBytes[code];
        // Integer division picks the class: 404 / 100 is 4, "4xx Client Error". The table has ten
        // entries, so a code must stay below 1000.
        row.group = kStatusClasses[code / 100];
        section->rows.push_back(row);
    }
    // The top and greater limits are not applied in this builder, so the number of rows is also
    // the number of distinct codes.
    section->distinct = static_cast<int32_t>(section->rows.size());
}

static void BuildFamilies(const ReportRequest* req, const AgentTallies* tallies,
                          ReportModel* model) {
    ModelSection* section =
        AppendTableSection(model, SectionId::kBrowserFamilies, req->browserFamilies);
    // Families and systems both use agentHits as their base, so shares in the two tables can be
    // compared.
    section->total = tallies->agentHits;
    std::vector<Ranked> ranked;
    for (int i = 0; i < kAgentNameSlots; i++)
        if (tallies->familyCounts[i] > 0 && FamilyName(i) != nullptr)
            ranked.push_back(Ranked{i, tallies->familyCounts[i], FamilyName(i)});
    section->distinct = static_cast<int32_t>(ranked.size());
    int64_t rank = 0;
    for (const Ranked& shown : RankShown(ranked, req->browserFamilies)) {
        ModelRow row = RowOf(++rank, shown.count, section->total, shown.name);
        // Must run before push_back, which copies the row: sub-row figures set later would miss
        // the copy in the section. Only families that survived the cut get versions.
        AddVersionRows(tallies, shown.index, &row, section, model);
        section->rows.push_back(row);
    }
}

static void BuildSystems(const ReportRequest* req, const AgentTallies* tallies,
                         ReportModel* model) {
    ModelSection* section = AppendTableSection(model, SectionId::kSystems, req->systems);
    section->total = tallies->agentHits;
    std::vector<Ranked> ranked;
    for (int i = 0; i < kAgentNameSlots; i++)
        if (tallies->systemCounts[i] > 0 && SystemName(i) != nullptr)
            ranked.push_back(Ranked{i, tallies->systemCounts[i], SystemName(i)});
    section->distinct = static_cast<int32_t>(ranked.size());
    int64_t rank = 0;
    for (const Ranked& shown : RankShown(ranked, req->systems))
        section->rows.push_back(RowOf(++rank, shown.count, section->total, shown.name));
}

// Most hits first, ties by name, then cut as a list's table is cut: at the
// first row below greater, or past top rows (top per cent of them).
static std::vector<Ranked> RankShown(std::vector<Ranked> ranked, const ReportSwitch& sw) {
    // std::sort does not keep equal elements in order, so the index is the last tie-breaker and
    // the same counters give the same table on each run.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.count != b.count) return a.count > b.count;
        int byName = strcmp(a.name, b.name);
        return byName != 0 ? byName < 0 : a.index < b.index;
    });
    // Rounds down: 45 entries at 10 per cent give 4 rows, and 5 entries give 0, which leaves the
    // table empty. The product is formed in 64 bits.
    const int64_t percentLimit = static_cast<int64_t>(ranked.size()) * sw.top / 100;
    size_t shown = 0;
    for (; shown < ranked.size(); shown++) {
        const int64_t number = static_cast<int64_t>(shown) + 1;
        // Stopping at the first low count is enough because the counts fall from here on. The
        // limit itself still passes: with greater at 5, counts of 9, 5 and 4 keep two rows.
        if (ranked[shown].count < sw.greater) break;
        // A top of zero or less sets no limit.
        if (sw.top > 0 && (sw.topIsPercent ? number > percentLimit : number > sw.top)) break;
    }
    ranked.resize(shown);
    return ranked;
}

// Gives the fields shared by the ranked and the status rows, with no sub-rows; callers add what is
// special to their section. The text pointer is stored as it is, so the text must live as long as
// the model. A total of 0 gives 0 per cent; 3 of 8 gives 37.5.
static ModelRow RowOf(int64_t rank, int32_t count, int32_t total, const char* text) {
    ModelRow row;
    row.rank = rank;
    row.count = count;
    row.percent = total != 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    // Marks bytes as not measured. Robots and status codes overwrite it, families and systems
    // leave it.
    row.bytes = kNotCounted;
    row.text = text;
    row.link = nullptr;
    row.engine = -1;
    row.firstSubRow = 0;
    row.subRows = 0;
    return row;
}

// The family's major versions, most hits first (ties: the newer first);
// the hits without a version are in the family's row only.
static void AddVersionRows(const AgentTallies* tallies, int family, ModelRow* row,
                           ModelSection* section, ReportModel* model) {
    std::vector<Ranked> versions;
    // Versions can add up to less than the family: of 50 hits, 30 and 15 with a version leave 5
    // that show only in the family's row.
    for (int v = 1; v < kMajorVersions; v++)
        if (tallies->versionCounts[family][v] > 0)
            versions.push_back(Ranked{v, tallies->versionCounts[family][v], ""});
    std::sort(versions.begin(), versions.end(), [](const Ranked& a, const Ranked& b) {
        return a.count != b.count ? a.count > b.count : a.index > b.index;
    });
    // Has to be read before the loop appends. If the first family added three versions, the next
    // one starts at 3.
    row->firstSubRow = static_cast<int32_t>(section->subRows.size());
    for (const Ranked& version : versions) {
        char text[kFieldSize];
        FormatText(text, "%s %d", row->text, version.index);
        // Every version with hits is kept, as the top and greater limits apply to families alone.
        // The text joins the family name already in the row with the version number.
        section->subRows.push_back(ModelSubRow{version.count, KeepModelText(model, text), nullptr});
        row->subRows++;
    }
}

// Null means the code is not in the table, and BuildStatusCodes then shows the bare number: 404
// becomes "404 Not Found", 499 stays "499".
static const char* StatusTextOf(int code) {
    for (const StatusText& status : kStatusTexts)
        if (status.code == code) return status.text;
    return nullptr;
}

}  // namespace tw
