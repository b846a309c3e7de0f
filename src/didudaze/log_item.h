// One log file of the log list, as the list and the summary file hold it.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

constexpr uint32_t LOG_ITEM_FROM_SUMMARY = 1;
constexpr uint32_t LOG_ITEM_FOUND = 4;

// One log file of the log list, in the order files are handed out.
struct LogSummaryItem {
    char path[kPathSize];
    uint32_t size;
    int32_t firstTime;  // 0: no date found
    int32_t lastTime;   // 0: no date found
    uint32_t status;
    LogSummaryItem* next;
};

}  // namespace tw
