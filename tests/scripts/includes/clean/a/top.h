#pragma once
#include "b/low.h"
#include "c/side.h"
