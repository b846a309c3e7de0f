// The rows that close the debugging table once the logs are read.
#include "report/debug_rows.h"

#include <cstdint>

#include "common/number.h"
#include "common/output.h"
#include "search/search.h"

namespace tw {

static void WriteMemoryRows(const ModelMemory* memory);

void CloseDebugTable(const ModelHeader* header) {
    if (header->memoryShown) WriteMemoryRows(&header->memory);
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

static void WriteMemoryRows(const ModelMemory* memory) {
    char number[kCommasSize];
    OutText(
        "<tr><td colspan=6>&nbsp;</td></tr>\n<tr><td colspan=2 align=center><b>Memory "
        "Usage</b></td></tr>\n");
    OutF("<tr><td>Smart Memory: Enabled</td><td>%s<td></tr>\n", "True");
    OutF("<tr><td>Smart Memory: minimum list entries to keep</td><td>%d<td></tr>\n",
         static_cast<int>(memory->keepEntries));
    OutF("<tr><td>Smart Memory: size of memory to reclaim</td><td>%dK<td></tr>\n",
         static_cast<int>(memory->reclaimKiB));
    if (memory->maxKiB > 0)
        OutF("<tr><td>Smart Memory: maximum memory to allocate</td><td>%dK<td></tr>\n",
             static_cast<int>(memory->maxKiB));
    FormatBigCount(number, memory->currentBytes);
    OutF("<tr><td>Current Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, memory->totalAllocated);
    OutF("<tr><td>Total Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, memory->maximumBytes);
    OutF("<tr><td>Maximum Bytes Allocated</td><td>%s</td></tr>\n", number);
    FormatBigCount(number, memory->totalFreed);
    OutF("<tr><td>Total Bytes Freed</td><td>%s</td></tr>\n", number);
    // A run that read no byte has no ratio worth printing: the model holds 0.
    if (memory->totalAllocated > 0)
        OutF("<tr><td>Memory used to Log bytes read ratio:</td><td>%.2f%%</td></tr>\n",
             memory->allocatedPerLogByte);
}

void OutputSearchDebugInfo() {
    OutText("The following search engines are defined in the Tallywhirl configuration file:<p>\n");
    if (SearchFirstEngine() == nullptr) {
        OutText("No search engines defined.<p>\n");
        return;
    }
    for (SearchEngine* engine = SearchFirstEngine(); engine != nullptr; engine = engine->next) {
        OutText("<b>");
        OutHtml(engine->name);
        OutText(":</b><br>\n");
        if (engine->url[0] != '\0') {
            OutText("URL: ");
            OutHtml(engine->url);
            OutText("<br>\n");
        } else {
            OutText("No URL defined.<br>\n");
        }
        for (SearchDomainInfo* rule = engine->domains; rule != nullptr; rule = rule->next) {
            OutText("Domain: ");
            OutHtml(rule->domain);
            OutText("<br>\n");
            OutText("Vars:");
            for (SearchVariable* var = rule->variables; var != nullptr; var = var->next) {
                OutText(" ");
                OutHtml(var->name);
            }
            OutText("<br>\n");
        }
    }
}

}  // namespace tw
