#include "b/low.h"
