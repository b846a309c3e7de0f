// Recognising the forms of today's servers, balancers and proxies by the
// first data line of a log: JSON lines, load balancer and object store
// access logs, CloudFront lines without a header, HAProxy in syslog.
#pragma once

namespace tw {

// Each reads a terminated line and gives 1 when it has the form's shape;
// no line of the older dialects has any of them.
// "[kind] yyyy-mm-ddThh:mm:ss.ffffffZ ..." of an AWS load balancer.
int IsLoadBalancerLine(const char* line);
// "<64 hex digits> <bucket> [dd/Mon/yyyy:..." of an S3 server access log.
int IsS3Line(const char* line);
// "yyyy-mm-dd<TAB>hh:mm:ss<TAB>..." with at least 20 tabs, of CloudFront.
int IsCloudFrontLine(const char* line);
// "Mon dd hh:mm:ss host tag: " of a syslog line.
int IsSyslogLine(const char* line);
// Where the JSON object of a JSON line begins: at the line's start, or
// after the "name  | " that a container runner writes before it. Null when
// the line holds no such object start.
const char* FindJsonObject(const char* line);

}  // namespace tw
