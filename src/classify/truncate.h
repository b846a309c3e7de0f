// Shortening URLs, hosts and addresses into report items. Every operation
// works on a terminated text and, where it changes it, shortens it in place.
#pragma once

#include <cstddef>

#include "common/request.h"

namespace tw {

// 1 when text (after leading spaces) is a dotted-decimal IPv4 address of
// four parts, each at most 255, ending at the text's end or at a space.
// Empty parts count as 0. Null or empty gives 0.
int IsIpAddr(const char* text);

// 1 when host is to be grouped as a numeric address: its last label holds
// no letter (an empty last label included), or it is an IPv6 address.
// Null or empty gives 0.
int IPaddress(const char* host);

// Ends url at its first '?' or '"'.
void TruncateCGI(char* url);

// Replaces url by its file type: the extension of its last path segment with
// the dot (".gif"), the query left out; empty when there is none.
void TruncateFileType(char* url);

// Keeps the first three parts of a dotted address ("10.1.2.3" gives
// "10.1.2"), or the first three groups of an IPv6 address
// ("2001:db8:85a3::7" gives "2001:db8:85a3", "2001:DB8:0::7" gives
// "2001:db8:0"). Fewer parts, or an IPv6 text shorter than its three
// groups ("::1"): unchanged. Never lengthens the text.
void TruncateIP(char* address);

// host without its first label when it has at least two dots, else host
// itself; a pointer into host, which is not changed. Null gives null.
char* TruncateLSD(char* host);

// Keeps the last keep labels of host ("host.example.com", 1 gives "com").
// Fewer than keep dots, or keep of 0 or less: unchanged. "(null)" becomes
// empty.
void TruncateDomain(char* host, int keep);

// Replaces a label that holds no letter, or an IPv6 address or the groups
// TruncateIP leaves of one (hexadecimal digits and colons), by "UNKNOWN".
// This lengthens a short label, so size is the size of label's buffer (a
// host inside a log line has no room: copy it into a kFieldSize buffer
// first); "UNKNOWN" is cut to fit a smaller buffer.
void CheckNumericHost(char* label, size_t size);

}  // namespace tw
