// Names of files that a request may choose.
#pragma once

namespace tw {

// 1 when name is a plain file name of the working directory: not empty, no
// "/", and not beginning with "." (which also refuses "." and ".."); else 0.
int IsPlainFileName(const char* name);

}  // namespace tw
