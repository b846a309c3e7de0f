// The one stylesheet of the modern pages, written inline so that a page
// opens alike from disk, from a mail attachment or behind a proxy.
#pragma once

namespace tw {

// Writes <style>...</style>: light and dark themes by the reader's
// preference, the header cards, tables that never widen the page, the
// share bars and the charts, and what printing leaves out.
void WriteModernStyleSheet();

}  // namespace tw
