// The top-N tables of the report: the seven list sections and the row
// writer they share with the search phrases section.
#pragma once

#include <cstdint>

#include "analysis/list.h"
#include "common/request.h"

namespace tw {

// The list sections, each with its fixed anchor, colour, title, description,
// summary noun and kind of rows.
enum class ListSectionId {
    kUrls,
    kReferrers,
    kBrowsers,
    kBadUrls,
    kBadReferrers,
    kDomains,
    kDomainTypes
};

// Writes one whole list section: the anchor, the title and description
// rows, the summary row, the table of *list (DisplayList) and the end of
// the section with its navigation bar. total is the base of the percentages.
void DisplayListSection(const ReportRequest* req, ListSectionId id, CountItem** list,
                        const ReportSwitch* sw, int32_t total);

// Sorts the list at *list by count and writes its column header and rows:
// at most top rows (or top per cent of them), none counted below greater.
// kind is "requests", "referrals", "network" or a plain kind; total is the
// base of the percentages. An empty list writes the "No items found" row.
void DisplayList(const ReportRequest* req, CountItem** list, int32_t top, int32_t topIsPercent,
                 int32_t greater, const char* kind, int32_t total);

// How the rows of a top-N table are written.
enum class TopNRows {
    kPlain,      // count, percentage, escaped text
    kNetwork,    // as kPlain, the text first resolved through the networks file
    kRequests,   // as kPlain, the text linked under the site, referrers below
    kReferrals,  // as kPlain, the text linked as it stands
    kPhrases,    // count and escaped text, no percentage
};

// Which rows are shown: the walk stops for good at the first item counted
// below greater, or, when top is not 0, whose number exceeds top (or top
// per cent of the distinct items when topIsPercent is set).
struct TopNLimit {
    int32_t top;
    int32_t topIsPercent;
    int32_t greater;
};

// Sorts *list by count (SortList, as far as the rows it can show) and
// writes the rows that limit lets through, numbered from 1; total is the base of the percentages (0
// gives 0.00 for every row).
void WriteTopNRows(const ReportRequest* req, CountItem** list, const TopNLimit* limit,
                   TopNRows rows, int32_t total);

// The rows of list whose order WriteTopNRows needs under limit (-1: all),
// so that a caller can sort them ahead (SortListHead) on another thread.
int64_t TopNShownRows(const CountItem* list, const TopNLimit* limit);

}  // namespace tw
