// The directory search of the log source, over the system's glob(), and
// the names made from a logs pattern.
#include "didudaze/log_dir.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>

#include "common/text.h"

namespace tw {

// The one directory search.
static glob_t mGlob;
// Set only while mGlob holds a successful result, so that _findclose never frees it twice or
// before it was filled.
static int mGlobActive = 0;
static size_t mGlobIndex = 0;

void LogDir_Reset() {
    _findclose(0);
}

// Starting a search ends the one before it, as all calls share mGlob; two searches cannot be
// interleaved. A null or empty pattern returns earlier and leaves the current search as it was.
int _findfirst(const char* pattern, FindData* data) {
    if (pattern == nullptr || pattern[0] == '\0') return -1;
    _findclose(0);
    mGlobIndex = 0;
    if (glob(pattern, 0, nullptr, &mGlob) != 0) {
        // A failed glob() may still have allocated part of its list, and _findclose would skip it
        // because mGlobActive is 0.
        globfree(&mGlob);
        return -1;
    }
    mGlobActive = 1;
    if (_findnext(0, data) != 0) {
        _findclose(0);
        return -1;
    }
    return 0;
}

int _findnext(int handle, FindData* data) {
    (void)handle;
    if (!mGlobActive || mGlobIndex >= mGlob.gl_pathc) return -1;
    const char* path = mGlob.gl_pathv[mGlobIndex];
    memset(data, 0, sizeof *data);
    struct stat st;
    // A match that stat() cannot reach is still reported, with size 0. Sizes of 4 GiB and more
    // keep just their low 32 bits.
    if (stat(path, &st) == 0) data->size = static_cast<uint32_t>(st.st_size);
    const char* slash = strrchr(path, '/');
    CopyText(data->name, slash != nullptr ? slash + 1 : path);
    mGlobIndex++;
    return 0;
}

int _findclose(int handle) {
    (void)handle;
    if (mGlobActive) globfree(&mGlob);
    mGlobActive = 0;
    mGlobIndex = 0;
    return 0;
}

int FileIsntDots(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
    return 1;
}

void MakeDirWithSlash(char (&dst)[kPathSize], const char* path) {
    const char* slash = path != nullptr ? strrchr(path, '/') : nullptr;
    if (slash == nullptr) {
        dst[0] = '\0';
        return;
    }
    CopyTextLen(dst, sizeof dst, path, static_cast<size_t>(slash - path + 1));
}

void CreateDefaultSummaryName(char (&dst)[kPathSize], const char* pattern) {
    const char* slash = pattern != nullptr ? strrchr(pattern, '/') : nullptr;
    if (slash == nullptr || slash[1] == '\0') {
        CopyText(dst, "summary");
        return;
    }
    size_t len = 0;
    // "/logs/ac?ess*.log" gives "acqesss_log". A name too long for dst is cut, leaving room for
    // the terminator.
    for (const char* p = slash + 1; *p != '\0' && len < sizeof dst - 1; p++) {
        char c = *p;
        if (c == '*')
            c = 's';
        else if (c == '?')
            c = 'q';
        else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
        dst[len++] = c;
    }
    dst[len] = '\0';
}

}  // namespace tw
