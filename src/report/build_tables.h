// The table sections of the report model: the seven lists' top rows and
// the search phrases, with their percentages, links and sub-rows.
#pragma once

#include <cstdint>

#include "analysis/counts.h"
#include "common/request.h"
#include "report/report_model.h"

namespace tw {

// Which rows of a list are shown: the walk stops for good at the first
// item counted below greater, or, when top is not 0, whose number exceeds
// top (or top per cent of the distinct items when topIsPercent is set).
struct TopNLimit {
    int32_t top;
    int32_t topIsPercent;
    int32_t greater;
};

// The rows of list whose order the shown rows need under limit (-1: all),
// so that a caller can sort them ahead (SortListHead) on another thread.
int64_t TopNShownRows(const CountItem* list, const TopNLimit* limit);

// Appends the section of kind's list to model when its switch in req is
// on: its summary figures and its shown rows, the list sorted by count as
// far as they go. A URL links under the site address unless it is a full
// address, a referrer links to itself, a bad URL's referrers become its
// sub-rows (most frequent first), a domain type's text is its label from
// the networks file; a target that is not safe (IsSafeLinkTarget) gets no
// link.
void BuildListSection(const ReportRequest* req, AnalysisState* state, ListKind kind,
                      ReportModel* model);

// Appends the search phrases section when req->search is on: the engines
// with phrases in definition order, and each one's top rows (top counts
// rows per engine, whatever topIsPercent says) after the rows of the
// engines before it.
void BuildSearchSection(const ReportRequest* req, ReportModel* model);

}  // namespace tw
