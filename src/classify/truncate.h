// Shortening URLs, hosts and addresses into report items.
#pragma once

namespace tw {

// 1 when text (after leading spaces) is a dotted-decimal IPv4 address of
// four parts, each at most 255, ending at the text's end or at a space.
// Empty parts count as 0. Null or empty gives 0.
int IsIpAddr(const char* text);

}  // namespace tw
