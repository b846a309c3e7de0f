#include "p/r.h"
// #include "a/x.h" commented out makes no edge.
#include "p/p.h"
