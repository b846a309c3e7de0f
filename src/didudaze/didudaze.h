// The log source layer: reading, recognising and parsing log lines.
#pragma once

#include "common/request.h"

namespace tw {

// Levelled settings of the log source; each takes the value only when
// `level` is at least the level of the value it holds.
void DidudAze_SetLogFormat(const char* text, SourceLevel level);
void DidudAze_SetDateFormat(const char* text, SourceLevel level);
void DidudAze_SetFixGmt(const char* text, SourceLevel level);
int DidudAze_GetDateFormat();

// Restores every setting and buffer of the layer to its initial state.
void DidudAze_Reset();

}  // namespace tw
