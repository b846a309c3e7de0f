// The report model: everything one report says, built once after the
// counting and read by every writer (the classic page today; JSON, CSV and
// other page styles read the same records). No writer walks a counting
// list: what a writer needs of a run is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "common/request.h"
#include "common/superlong.h"
#include "logsource/settings.h"

namespace tw {

// The sections a report may hold, in page order. Each has a stable key
// (SectionKey) that outlives the page's anchors and titles.
enum class SectionId {
    kUrls,
    kReferrers,
    kSearch,
    kBrowsers,
    kBadUrls,
    kBadReferrers,
    kDomains,
    kDomainTypes,
    kDaily,
    kWeekdays,
    kHours,
    // The sections of robots and agents, off unless asked, after the rest.
    kRobots,
    kStatusCodes,
    kBrowserFamilies,
    kSystems,
    // Visitors per day and the countries of the client addresses, off
    // unless asked.
    kVisitors,
    kCountries,
    kVhosts,  // hits, bytes and share per virtual host
    kCount
};
constexpr int kSectionIds = static_cast<int>(SectionId::kCount);

// "urls", "referrers", "search", "browsers", "badurls", "badreferrers",
// "domains", "domaintypes", "daily", "weekdays", "hours", "robots",
// "statuscodes", "browserfamilies", "systems", "visitors", "countries",
// "vhosts".
const char* SectionKey(SectionId id);
// The section's title as the pages show it ("Top URLs Requested").
const char* SectionTitle(SectionId id);
// 1 for the three time charts, whose rows are a series, not a table.
int SectionIsChart(SectionId id);

// A figure that a run does not count (bytes per item today).
constexpr int64_t kNotCounted = -1;

// A calendar date; all 0 when the text it came from is not a date.
struct ModelDate {
    int32_t year;
    int32_t month;  // 1 to 12
    int32_t day;    // 1 to 31
};

// The memory figures of a run with the memory accounting on, taken when
// the reading ends (a debugging run writes them in its debugging table).
struct ModelMemory {
    int32_t keepEntries;
    int32_t reclaimKiB;
    int32_t maxKiB;  // 0: no maximum set
    int64_t currentBytes;
    int64_t totalAllocated;
    int64_t maximumBytes;
    int64_t totalFreed;
    double allocatedPerLogByte;  // percent; 0 when no log byte was read
};

// The header of a report. Texts point into the request, which outlives
// every writer; they are raw (a writer escapes them for its format).
struct ModelHeader {
    const char* title;
    const char* site;      // the site's address
    const char* findPath;  // the URL analyzed
    const char* authRealm;
    const char* authUser;
    const char* vhost;  // the one virtual host reported; "" for every host
    const char* filterDomains;
    const char* filterFileTypes;
    // The range as the request gave it (MMDDYYYY, perhaps malformed: the
    // classic page writes it as it stands) and as dates.
    const char* rangeStartText;
    const char* rangeEndText;
    ModelDate rangeStart;
    ModelDate rangeEnd;
    DateOrder dateOrder;  // how the pages write dates
    time_t reportTime;    // when the run started: the date of the report
    int logsInRange;      // 0: no log reaches the range, and no section
    int logsNotRead;      // logs passed over, named on standard error or in the error log
    int32_t hits;
    SuperLong bytes;
    SuperLong logBytesRead;
    // The lists from which the memory cap dropped items, by their names;
    // empty when the accounting is off or dropped nothing.
    std::vector<const char*> droppedLists;
    int memoryShown;  // the accounting is on: memory holds its figures
    ModelMemory memory;
    // The robots filter: robots' hits left out (robotsExcluded set) or
    // people's (robotsOnly set); hits counts neither.
    int32_t robotsExcluded;
    int32_t robotsOnly;
    int32_t robotsLeftOut;
    int32_t peopleLeftOut;
};

// The referrers of a bad URL, most frequent first. text points into the
// counting lists (see ReportModel).
struct ModelSubRow {
    int32_t count;
    const char* text;
    const char* link;  // the text itself when it is a safe target, else null
};

// One shown row of a table. text is what the row names: the counted text,
// or for a domain type its label from the networks file.
struct ModelRow {
    int64_t rank;  // 1 for the first row
    int32_t count;
    double percent;  // of the section's total; search phrases: of their engine's hits
    int64_t bytes;   // kNotCounted
    const char* text;
    const char* link;  // the target a page links text to, or null
    int32_t engine;    // search phrases: index into ModelSection::engines; else -1
    int32_t firstSubRow;
    int32_t subRows;  // ModelSection::subRows[firstSubRow ...], in order
    // Robots: the robot's kind and the day of its last visit; status
    // codes: the class the row belongs to ("2xx Success"). Null and 0
    // elsewhere.
    const char* kind = nullptr;
    ModelDate lastVisit = {0, 0, 0};
    const char* group = nullptr;
    // Visitors: the day's hits (count holds its visitors); countries: the
    // two-letter code, null for the unknown row.
    int32_t hits = 0;
    const char* code = nullptr;
};

// A search engine with phrases, in definition order.
struct ModelEngine {
    const char* name;
    const char* link;  // its home page when a web address, else null
    int32_t hits;      // referrals with a phrase of this engine
    double share;      // percent of all referrals with a phrase
};

// The brand shares of the browser section.
struct ModelBrands {
    int32_t navigatorHits;
    double navigatorShare;  // percent of the browser hits, 0 below 1
    int32_t msieHits;
    double msieShare;
};

// One point of a time chart. Daily points carry the date and its weekday,
// weekday points the weekday (0 = Sunday), hourly points the hour.
struct ModelPoint {
    ModelDate date;
    int32_t weekday;
    int32_t hour;
    int32_t hits;
    int64_t bytes;   // kNotCounted
    double percent;  // of the chart's total
};

// One section, a table or a chart.
struct ModelSection {
    SectionId id;
    const char* title;
    // The request's row limits, which the summary sentence repeats: top
    // rows (0: all; a percentage of distinct when topIsPercent), none
    // counted below greater.
    int32_t top;
    int32_t topIsPercent;
    int32_t greater;
    int32_t distinct;  // distinct items (search: phrases of all engines)
    int32_t total;     // the base of the percentages
    std::vector<ModelRow> rows;
    std::vector<ModelSubRow> subRows;
    ModelBrands brands;                // browsers only
    std::vector<ModelEngine> engines;  // search only
    int defaultEngines;                // search: the built-in definitions are in use
    std::vector<ModelPoint> points;    // charts only
    int32_t largest;                   // charts: the largest point's hits
    int32_t robotHits;                 // robots: total = robotHits + peopleHits
    int32_t peopleHits;
    // A section that could not be counted says why in place of its rows
    // (countries without a readable database); null elsewhere.
    const char* note = nullptr;
    int32_t noHostHits;  // virtual hosts: counted hits that named no host
};

// The whole report. Row and sub-row texts point into the run's counting
// lists, which live until EndAnalysis, after every writer has finished;
// texts made for the model (domain-type labels, link targets under the
// site) live in its own store.
struct ReportModel {
    ModelHeader header;
    std::vector<ModelSection> sections;  // the sections switched on, in page order
    // The texts made for the model, in blocks so that a report of many
    // rows costs few allocations.
    std::vector<std::unique_ptr<char[]>> store;
    size_t storeUsed;  // bytes used of the last block
};

// A copy of text owned by model, for the life of model. A failed
// allocation ends the process (EndOnFailedNew).
const char* KeepModelText(ReportModel* model, const char* text);

// Appends a table section of id to model, with the row limits of sw.
ModelSection* AppendTableSection(ReportModel* model, SectionId id, const ReportSwitch& sw);

// The section of id in model, or null when it is off.
const ModelSection* FindSection(const ReportModel* model, SectionId id);

}  // namespace tw
