// Names of files that a request may choose: a form field must not be able
// to point the program at an arbitrary file of the server.
#include "config/filename.h"

#include <cstring>

namespace tw {

int IsPlainFileName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '.') return 0;
    return strchr(name, '/') == nullptr ? 1 : 0;
}

}  // namespace tw
