// Local time conversions through memos of whole hours: mktime and localtime
// are the library's, but an hour whose offset from UTC does not change
// inside it is converted once and its seconds are counted from its start.
#include "logsource/local_time.h"

#include <climits>

#include "common/civil_day.h"
#include "logsource/settings.h"

namespace tw {

void TimeMemoReset(TimeMemo* memo) {
    for (int i = 0; i < kHourCacheSize; i++) {
        memo->mktimeHours[i].key = -1;
        memo->localHours[i].key = -1;
    }
    memo->lastLocal = -1;
    memo->orderDependent = 0;
}

static int SameHour(const struct tm& a, const struct tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour;
}

// Whether every second of the local hour that starts at `start` has the
// calendar fields of `fields` plus its minutes and seconds, and no second of
// it repeats in a neighbouring hour (a daylight-saving fall-back).
static int HourIsUniform(int64_t start, const struct tm& fields) {
    if (fields.tm_min != 0 || fields.tm_sec != 0) return 0;
    time_t probe = static_cast<time_t>(start + 3599);
    struct tm last;
    if (localtime_r(&probe, &last) == nullptr) return 0;
    if (!SameHour(fields, last) || last.tm_min != 59 || last.tm_sec != 59 ||
        last.tm_isdst != fields.tm_isdst || last.tm_gmtoff != fields.tm_gmtoff) {
        return 0;
    }
    struct tm other;
    probe = static_cast<time_t>(start - 3600);
    if (localtime_r(&probe, &other) == nullptr || SameHour(fields, other)) return 0;
    probe = static_cast<time_t>(start + 3600);
    if (localtime_r(&probe, &other) == nullptr || SameHour(fields, other)) return 0;
    return 1;
}

// The zone's offset from UTC differs somewhere within two hours of value.
static int NearOffsetChange(time_t value) {
    struct tm a;
    struct tm b;
    struct tm c;
    time_t before = value - 7200;
    time_t after = value + 7200;
    if (localtime_r(&before, &a) == nullptr || localtime_r(&value, &b) == nullptr ||
        localtime_r(&after, &c) == nullptr) {
        return 1;
    }
    return a.tm_gmtoff != b.tm_gmtoff || b.tm_gmtoff != c.tm_gmtoff;
}

static void StoreLocalEntry(TimeMemo* memo, int64_t start, const struct tm& fields) {
    int slot = static_cast<int>((static_cast<uint64_t>(start) / 3600) % kHourCacheSize);
    memo->localHours[slot].key = 1;
    memo->localHours[slot].start = start;
    memo->localHours[slot].fields = fields;
    memo->lastLocal = slot;
    int slot2 = static_cast<int>((static_cast<uint64_t>(start + 3599) / 3600) % kHourCacheSize);
    if (slot2 != slot) memo->localHours[slot2] = memo->localHours[slot];
}

// 1 for the fields a date code leaves when it read nothing: 1899-12-31 and
// a time of day, an instant before every 32-bit time value in any zone.
// Such fields are refused without mktime, which would refuse them too but
// with TZ unset looks at the zone file on every call: the plain reading of
// every virtual-host line, tried before its prefix is read, paid that.
static int NoDateRead(const struct tm& t) {
    return t.tm_year == 0 && t.tm_mon == 0 && t.tm_mday == 0 && t.tm_hour >= 0 && t.tm_hour <= 23 &&
           t.tm_min >= 0 && t.tm_min <= 59 && t.tm_sec >= 0 && t.tm_sec <= 60;
}

// mktime of *t read as local time; 0 when the library fails or the result
// does not fit a 32-bit time value. *t is normalised as mktime does.
int LocalToTime(TimeMemo* memo, struct tm* t, int64_t* out) {
    if (t->tm_isdst == -1 && t->tm_sec >= 0 && t->tm_sec <= 59 && t->tm_min >= 0 &&
        t->tm_min <= 59 && t->tm_hour >= 0 && t->tm_hour <= 23 && t->tm_mday >= 1 &&
        t->tm_mday <= 31 && t->tm_mon >= 0 && t->tm_mon <= 11 && t->tm_year >= 0 &&
        t->tm_year <= 200) {
        int64_t key = ((static_cast<int64_t>(t->tm_year) * 12 + t->tm_mon) * 32 + t->tm_mday) * 24 +
                      t->tm_hour;
        HourEntry* e = &memo->mktimeHours[key % kHourCacheSize];
        if (e->key != key) {
            struct tm h = *t;
            h.tm_min = 0;
            h.tm_sec = 0;
            time_t r = mktime(&h);
            if (r != static_cast<time_t>(-1) && SameHour(h, *t) && HourIsUniform(r, h)) {
                e->key = key;
                e->start = r;
                e->fields = h;
                StoreLocalEntry(memo, r, h);
            } else {
                e = nullptr;
            }
        }
        if (e != nullptr) {
            int64_t value = e->start + int64_t{t->tm_min} * 60 + t->tm_sec;
            if (value < INT32_MIN || value > INT32_MAX || value == -1) return 0;
            int min = t->tm_min;
            int sec = t->tm_sec;
            *t = e->fields;
            t->tm_min = min;
            t->tm_sec = sec;
            *out = value;
            return 1;
        }
    }
    if (NoDateRead(*t)) return 0;
    time_t r = mktime(t);
    if (r == static_cast<time_t>(-1)) return 0;
    if (NearOffsetChange(r)) memo->orderDependent++;
    if (r < INT32_MIN || r > INT32_MAX) return 0;
    *out = r;
    return 1;
}

// localtime of value, through the cache of uniform hours.
int TimeToLocal(TimeMemo* memo, int64_t value, struct tm* out) {
    const HourEntry* e = nullptr;
    if (memo->lastLocal >= 0) {
        const HourEntry& last = memo->localHours[memo->lastLocal];
        if (last.key == 1 && value >= last.start && value <= last.start + 3599) e = &last;
    }
    if (e == nullptr) {
        int slot = static_cast<int>((static_cast<uint64_t>(value) / 3600) % kHourCacheSize);
        const HourEntry& cand = memo->localHours[slot];
        if (cand.key == 1 && value >= cand.start && value <= cand.start + 3599) {
            e = &cand;
            memo->lastLocal = slot;
        }
    }
    if (e != nullptr) {
        int64_t offset = value - e->start;
        *out = e->fields;
        out->tm_min = static_cast<int>(offset / 60);
        out->tm_sec = static_cast<int>(offset % 60);
        return 1;
    }
    time_t v = static_cast<time_t>(value);
    if (localtime_r(&v, out) == nullptr) return 0;
    int64_t start = value - int64_t{out->tm_min} * 60 - out->tm_sec;
    struct tm head;
    time_t s = static_cast<time_t>(start);
    if (localtime_r(&s, &head) != nullptr && SameHour(head, *out) && HourIsUniform(start, head)) {
        StoreLocalEntry(memo, start, head);
    }
    return 1;
}

// The end-of-line conversion. With the GMT correction the fields are UTC
// and name the instant themselves; the local split then applies the zone's
// offset at that instant, summer time and changed rules included.
int ConvertLineTime(const ReaderSettings* settings, TimeMemo* memo, struct tm* t, int32_t* out) {
    int64_t value;
    if (settings->fixGmt) {
        if (!UtcFieldsToTime(*t, &value)) return 0;
    } else if (!LocalToTime(memo, t, &value)) {
        return 0;
    }
    if (!TimeToLocal(memo, value, t)) return 0;
    *out = static_cast<int32_t>(value);
    return 1;
}

int ConvertEpochTime(const ReaderSettings* settings, TimeMemo* memo, int32_t epoch, struct tm* t,
                     int32_t* out) {
    if (!TimeToLocal(memo, epoch, t)) return 0;
    int64_t value = epoch;
    if (settings->fixGmt) {
        if (!UtcFieldsToTime(*t, &value)) return 0;
        if (!TimeToLocal(memo, value, t)) return 0;
    }
    *out = static_cast<int32_t>(value);
    return 1;
}

int ConvertStampTime(const ReaderSettings* settings, TimeMemo* memo, struct tm* t,
                     int32_t utcOffset, int32_t* out) {
    if (!settings->fixGmt) return ConvertLineTime(settings, memo, t, out);
    int64_t value;
    if (!UtcFieldsToTime(*t, &value)) return 0;
    value -= utcOffset;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    if (!TimeToLocal(memo, value, t)) return 0;
    *out = static_cast<int32_t>(value);
    return 1;
}

int32_t CorrectGmtTime(const ReaderSettings* settings, int32_t stamp) {
    if (!settings->fixGmt) return stamp;
    time_t v = stamp;
    struct tm fields;
    if (localtime_r(&v, &fields) == nullptr) return stamp;
    int64_t value;
    if (UtcFieldsToTime(fields, &value)) return static_cast<int32_t>(value);
    // Beyond the 32-bit range: the nearest end keeps the overlap test true
    // to the side the stamp lies on.
    return stamp < 0 ? INT32_MIN : INT32_MAX;
}

int32_t UncorrectGmtTime(const ReaderSettings* settings, int32_t instant) {
    if (!settings->fixGmt || instant == 0) return instant;
    time_t v = instant;
    struct tm fields;
    if (gmtime_r(&v, &fields) == nullptr) return instant;
    fields.tm_isdst = -1;
    time_t local = mktime(&fields);
    if (local < INT32_MIN || local > INT32_MAX) return local < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(local);
}

}  // namespace tw
