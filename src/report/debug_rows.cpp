// The rows that close the debugging table once the logs are read.
#include "report/debug_rows.h"

#include <cstdint>

#include "analysis/smart_memory.h"
#include "common/number.h"
#include "common/output.h"
#include "common/superlong.h"
#include "report/search_section.h"

namespace tw {

static void WriteMemoryRows(const ReportRequest* req, SuperLong logBytesRead);

void CloseDebugTable(const ReportRequest* req, SuperLong logBytesRead) {
    if (req->smartMemoryEnabled) WriteMemoryRows(req, logBytesRead);
    OutText("</table></center><p>\n");
    OutputSearchDebugInfo();
}

// The memory counters are 64-bit; they go through the big-number form of
// FormatWithCommas so that none is cut at 32 bits.
static void FormatBigCount(char* out, int64_t value) {
    if (value < 0) value = 0;
    FormatWithCommas(out, 0, static_cast<uint32_t>(value / 1000000000),
                     static_cast<uint32_t>(value % 1000000000));
}

static void WriteMemoryRows(const ReportRequest* req, SuperLong logBytesRead) {
    char number[kCommasSize];
    OutText(
        "<tr><td colspan=6>&nbsp;</td></tr>\n<tr><td colspan=2 align=center><b>Memory "
        "Usage</b></td></tr>\n");
    OutF("<tr><td>Smart Memory: Enabled</td><td>%s<td></tr>\n", "True");
    OutF("<tr><td>Smart Memory: minimum list entries to keep</td><td>%d<td></tr>\n",
         static_cast<int>(req->smartMemoryKeepEntries));
    OutF("<tr><td>Smart Memory: size of memory to reclaim</td><td>%dK<td></tr>\n",
         static_cast<int>(req->smartMemoryReclaimSize));
    if (req->smartMemoryMaxMemoryToAllocate > 0)
        OutF("<tr><td>Smart Memory: maximum memory to allocate</td><td>%dK<td></tr>\n",
             static_cast<int>(req->smartMemoryMaxMemoryToAllocate));
    FormatBigCount(number, SmartMemoryCurrentBytes());
    OutF("<tr><td>Current Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryTotalBytesAllocated());
    OutF("<tr><td>Total Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryMaximumBytes());
    OutF("<tr><td>Maximum Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, SmartMemoryTotalBytesFreed());
    OutF("<tr><td>Total Bytes Freed</td><td>%s</td></tr>\n", number);
    if (SmartMemoryTotalBytesAllocated() > 0) {
        double logBytes = SuperLongToDouble(logBytesRead.high, logBytesRead.low);
        // A run that read no byte has no ratio worth printing; dividing would
        // print inf.
        double ratio =
            logBytes > 0 ? static_cast<double>(SmartMemoryTotalBytesAllocated()) * 100.0 / logBytes
                         : 0.0;
        OutF("<tr><td>Memory used to Log bytes read ratio:</td><td>%.2f%%</td></tr>\n", ratio);
    }
}

}  // namespace tw
