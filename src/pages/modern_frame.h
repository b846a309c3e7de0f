// The frame of the modern pages: an HTML5 document in UTF-8 with a
// viewport and the inline stylesheet, and the foot with the maker lines.
#pragma once

#include <cstdint>

#include "common/request.h"

namespace tw {

// Writes the doctype, the head (charset, viewport, the title escaped as
// UTF-8, the stylesheet) and opens the body and its page block.
void WriteModernDocumentStart(const char* title);

// The head of a modern report page: the document start with the request's
// title, the remote-debugging warning; flushes all streams when
// flushToServer is set.
void PrintModernHead(const ReportRequest* req);

// The foot of a modern report page: the timing line (minutes:seconds
// within the hour; a negative time shows as 00:00), the maker lines, the
// extra footer unescaped, and the end of the document.
void PrintModernFooter(const ReportRequest* req, int32_t elapsedSeconds);

// The maker lines in a footer and the end of the document, as the error
// page ends.
void WriteModernMakerFoot();

// The directory of the program's images: TallywhirlPath, or the default
// image path before the configuration file has set it (an early error
// page).
const char* ModernImagePath(const ReportRequest* req);

}  // namespace tw
