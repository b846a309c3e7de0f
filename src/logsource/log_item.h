// One log file of the log list, as the list and the summary file hold it.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

constexpr uint32_t LOG_ITEM_FROM_SUMMARY = 1;
constexpr uint32_t LOG_ITEM_FOUND = 4;
// Its file could not be opened, read or dated in this run: it has no dates,
// is never written to the summary file and is tried again on the next run.
constexpr uint32_t LOG_ITEM_UNREAD = 8;
// A compressed log first met in this run: its last date comes from this
// run's reading of it (firstTime stands for it until then), and it is
// written to the summary file only once the reading gave it.
constexpr uint32_t LOG_ITEM_DATED_BY_READING = 16;
// Handed out in this run: firstTime and lastTime are GMT-corrected, and
// listedFirstTime and listedLastTime hold the dates as read.
constexpr uint32_t LOG_ITEM_HANDED_OUT = 32;

struct ReadingNote;

// One log file of the log list, in the order files are handed out.
struct LogSummaryItem {
    char path[kPathSize];
    uint64_t size;
    int32_t firstTime;  // 0: no date found
    int32_t lastTime;   // 0: no date found
    // The file the dates were read from: its modification time and inode
    // then. Both 0 for an entry of an older summary file, which knew only
    // the size.
    int64_t datedMtime;
    uint64_t datedInode;
    uint32_t status;
    // Never in the summary file: which file of this run the item is, so that
    // a log renamed during the run is still the one read, and the log held
    // open since the listing (-1 when none).
    uint64_t dev;
    uint64_t ino;
    int fd;
    int32_t listedFirstTime;
    int32_t listedLastTime;
    // What this run's reading of it found; null until it is opened for
    // reading.
    ReadingNote* note;
    LogSummaryItem* next;
};

}  // namespace tw
