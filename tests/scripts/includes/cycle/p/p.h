#pragma once
#include "p/q.h"
