#include "a/x.h"

#include "b/y.h"
