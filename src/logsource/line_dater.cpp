// The dater of a log's lines: one hit parser whose dialect follows the
// lines it is fed, read for the hit's time only.
#include "logsource/line_dater.h"

#include <cstdlib>

#include "common/alloc.h"
#include "logsource/hit_record.h"

namespace tw {

LineDater* NewLineDater(const ReaderSettings* settings) {
    auto* dater = static_cast<LineDater*>(malloc(sizeof(LineDater)));
    if (dater == nullptr) OutOfMemory();
    dater->settings = *settings;
    dater->settings.debug = 0;
    HitParserReset(&dater->parser, &dater->settings);
    dater->now = time(nullptr);
    return dater;
}

void FreeLineDater(LineDater* dater) {
    free(dater);
}

void LineDaterStartLog(LineDater* dater) {
    FormatStateReset(&dater->parser.format);
}

int32_t LineDaterTime(LineDater* dater, char* line) {
    HitRecord hit;
    if (!ParseHitLine(&dater->parser, line, &hit)) return 0;
    return hit.time;
}

}  // namespace tw
