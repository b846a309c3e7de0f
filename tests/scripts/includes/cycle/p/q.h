#pragma once
#include "p/r.h"
