// Validation of a report request: defaults that depend on other
// parameters, the required fields and the date range.
#include "config/request_checks.h"

#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "pages/error_page.h"
#include "pages/shell_error.h"

namespace tw {

static void JoinFindPath(ReportRequest* req);
static int DatePart(const char* text, size_t from, size_t len);
static long long SortableValue(const char* text);
static int TakeEightDigits(char* date, char* refused, size_t refusedSize);
static void TakeTwoDigits(char* field, const char* name, char* cause, size_t causeSize);
[[noreturn]] static void RefuseDate(int number, const char* which, const char* refused,
                                    CgiEnvironment* env, ReportRequest* req);

void CheckParams(CgiEnvironment* env, ReportRequest* req) {
    // Only a date item can have filled the date texts yet; the fields below
    // build theirs from numbers.
    char refusedStart[kDateTextSize];
    char refusedEnd[kDateTextSize];
    TakeEightDigits(req->dateStart, refusedStart, sizeof refusedStart);
    TakeEightDigits(req->dateEnd, refusedEnd, sizeof refusedEnd);
    char refusedStartField[kErrorCauseSize] = "";
    char refusedEndField[kErrorCauseSize] = "";
    TakeTwoDigits(req->startMonth, "start month", refusedStartField, sizeof refusedStartField);
    TakeTwoDigits(req->startDay, "start day", refusedStartField, sizeof refusedStartField);
    TakeTwoDigits(req->endMonth, "end month", refusedEndField, sizeof refusedEndField);
    TakeTwoDigits(req->endDay, "end day", refusedEndField, sizeof refusedEndField);
    const bool startFields =
        req->startMonth[0] != '\0' && req->startDay[0] != '\0' && req->startYear > 1900;
    if (req->dateStart[0] == '\0' && startFields) {
        FormatText(req->dateStart, "%s%s%d", req->startMonth, req->startDay, req->startYear);
    }
    if (req->dateEnd[0] == '\0') {
        if (req->endMonth[0] != '\0' && req->endDay[0] != '\0' && req->endYear > 1900) {
            FormatText(req->dateEnd, "%s%s%d", req->endMonth, req->endDay, req->endYear);
        } else if (startFields && refusedEndField[0] == '\0') {
            FormatText(req->dateEnd, "%s%s%d", req->startMonth, req->startDay, req->startYear);
        }
    }
    if (req->title[0] == '\0') CopyText(req->title, "Web Site Analysis");
    if (req->homeUrl[0] == '\0') ServerError(4, env, req);
    if (req->logs[0] == '\0') ServerError(5, env, req);
    JoinFindPath(req);
    if (req->dateStart[0] == '\0') {
        if (refusedStart[0] == '\0' && refusedStartField[0] != '\0')
            SetErrorCause(refusedStartField);
        RefuseDate(6, "start", refusedStart, env, req);
    }
    if (req->dateEnd[0] == '\0') {
        if (refusedEnd[0] == '\0' && refusedEndField[0] != '\0') SetErrorCause(refusedEndField);
        RefuseDate(8, "end", refusedEnd, env, req);
    }
    if (strcmp(req->authRealm, "*") == 0) req->authRealm[0] = '\0';
    if (strcmp(req->authUser, "*") == 0) req->authUser[0] = '\0';
    // Debugging output from the form alone is honoured only where the
    // administrator has enabled remote debugging.
    if (req->debug != 0 && req->debugSources == (1 << kLevelForm) && req->remoteDebugEnabled == 0) {
        req->debug = 0;
    }

    int sm, sd, sy, em, ed, ey;
    ParseDate(&sm, &sd, &sy, &em, &ed, &ey, req);
    char start[kMaxNameSize];
    char end[kMaxNameSize];
    MakeMaxName(start, sizeof start, sm, sd, sy);
    MakeMaxName(end, sizeof end, em, ed, ey);
    if (SortableValue(start) > SortableValue(end)) ServerError(7, env, req);
}

void ParseDate(int* startMonth, int* startDay, int* startYear, int* endMonth, int* endDay,
               int* endYear, const ReportRequest* req) {
    *startMonth = DatePart(req->dateStart, 0, 2);
    *startDay = DatePart(req->dateStart, 2, 2);
    *startYear = DatePart(req->dateStart, 4, sizeof req->dateStart);
    *endMonth = DatePart(req->dateEnd, 0, 2);
    *endDay = DatePart(req->dateEnd, 2, 2);
    *endYear = DatePart(req->dateEnd, 4, sizeof req->dateEnd);
}

void MakeMaxName(char* dst, size_t size, int month, int day, int year) {
    FormatTextN(dst, size, "%d%02d%02d", year, month, day);
}

static void JoinFindPath(ReportRequest* req) {
    if (req->accountFind[0] != '\0' && req->formFind[0] != '\0') {
        const char* tail = req->formFind;
        size_t accountLen = strlen(req->accountFind);
        if (tail[0] == '/' && req->accountFind[accountLen - 1] == '/') tail++;
        CopyText(req->findPath, req->accountFind);
        // The field's width cuts the form's part so the whole is 243.
        AppendText(req->findPath, tail);
    } else if (req->accountFind[0] != '\0') {
        CopyText(req->findPath, req->accountFind);
    } else {
        CopyText(req->findPath, req->formFind);
    }
    if (req->findPath[0] == '\0') CopyText(req->findPath, "/");
}

// The leading integer of text[from .. from+len), or 0 past the text's end.
static int DatePart(const char* text, size_t from, size_t len) {
    if (strlen(text) <= from) return 0;
    char part[kDateTextSize];
    CopyTextLen(part, sizeof part, text + from, strnlen(text + from, len));
    return LeadingInt(part);
}

// A date item must be eight digits, MMDDYYYY: 2025-03-01 or 3/1/2025 would
// be read as some other day (month 20, day 25, ...) and give a report of the
// wrong range, so such an item counts as missing and is kept in refused for
// the error line. Returns 1 when the item was refused.
static int TakeEightDigits(char* date, char* refused, size_t refusedSize) {
    refused[0] = '\0';
    if (date[0] == '\0') return 0;
    size_t len = 0;
    while (date[len] >= '0' && date[len] <= '9') len++;
    if (date[len] == '\0' && len == 8) return 0;
    CopyTextN(refused, refusedSize, date);
    date[0] = '\0';
    return 1;
}

// The month and day fields are joined into a date item, so each must be
// one or two digits (one is taken with a leading zero): anything else would
// shift the other parts or carry markup into the range, and counts as
// missing; the first refused field is named in cause for the error line.
static void TakeTwoDigits(char* field, const char* name, char* cause, size_t causeSize) {
    if (field[0] == '\0') return;
    const bool digit0 = field[0] >= '0' && field[0] <= '9';
    const bool digit1 = field[1] >= '0' && field[1] <= '9';
    if (digit0 && field[1] == '\0') {
        field[1] = field[0];
        field[0] = '0';
        field[2] = '\0';
        return;
    }
    if (digit0 && digit1 && field[2] == '\0') return;
    if (cause[0] == '\0') FormatTextN(cause, causeSize, "%s %s is not two digits", name, field);
    field[0] = '\0';
}

// Error 6 or 8; from a shell the line names the refused item, if any.
static void RefuseDate(int number, const char* which, const char* refused, CgiEnvironment* env,
                       ReportRequest* req) {
    if (refused[0] != '\0') {
        char cause[kErrorCauseSize];
        FormatText(cause, "%s date %s is not MMDDYYYY", which, refused);
        SetErrorCause(cause);
    }
    ServerError(number, env, req);
}

// The sortable date read as an integer; strtoll saturates rather than
// overflowing on an absurd year.
static long long SortableValue(const char* text) {
    return strtoll(text, nullptr, 10);
}

}  // namespace tw
