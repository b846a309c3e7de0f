// Counting lists: the distinct texts seen for one report and how often each
// was seen. Each subject has a header of its own (the records, the
// registry, the memory cap's allocation, adding, merging, sorting, the
// chain's figures and the release); this one includes them all, so that a
// caller of several needs one line.
#pragma once

#include "analysis/count_item.h"
#include "analysis/list_add.h"
#include "analysis/list_chain.h"
#include "analysis/list_merge.h"
#include "analysis/list_merge_groups.h"
#include "analysis/list_merge_on_threads.h"
#include "analysis/list_registry.h"
#include "analysis/list_release.h"
#include "analysis/list_sort.h"
#include "analysis/reclaim.h"
