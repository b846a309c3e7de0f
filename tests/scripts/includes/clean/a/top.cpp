#include "a/top.h"

#include <stdio.h>

#include "missing/elsewhere.h"
