#pragma once
#include "c/base.h"
