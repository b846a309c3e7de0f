// The directory search of the log source, over the system's glob(), and
// the names made from a logs pattern.
#include "logsource/log_dir.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "logsource/log_file.h"
#include "logsource/log_links.h"

namespace tw {

// glob() reports an unreadable directory through a callback that takes no
// argument of the caller's: the search being run is passed to it here, for
// the length of that call on this thread only.
static thread_local LogSearch* tGlobbing = nullptr;

static void NoteFault(LogSearch* search, const char* path, int err);
static int GlobFault(const char* path, int err);
static void FindFaultOfNoMatch(LogSearch* search, const char* pattern);

const char* FindFault(const LogSearch* search, int* err) {
    *err = search->faultErr;
    return search->faultErr != 0 ? search->faultPath : nullptr;
}

int FindFirstMatch(LogSearch* search, const char* pattern, FindData* data) {
    if (pattern == nullptr || pattern[0] == '\0') return -1;
    ResolvePatternBase(search->base, pattern);
    FindCloseMatches(search);
    search->faultPath[0] = '\0';
    search->faultErr = 0;
    tGlobbing = search;
    int result = glob(pattern, 0, GlobFault, &search->glob);
    tGlobbing = nullptr;
    if (result != 0) {
        globfree(&search->glob);
        if (result == GLOB_NOMATCH && search->faultErr == 0) FindFaultOfNoMatch(search, pattern);
        return -1;
    }
    search->active = 1;
    if (FindNextMatch(search, data) != 0) {
        FindCloseMatches(search);
        return -1;
    }
    return 0;
}

int FindNextMatch(LogSearch* search, FindData* data) {
    if (!search->active || search->index >= search->glob.gl_pathc) return -1;
    const char* path = search->glob.gl_pathv[search->index];
    memset(data, 0, sizeof *data);
    struct stat st;
    if (stat(path, &st) == 0) {
        data->size = static_cast<uint64_t>(st.st_size);
        data->mtime = static_cast<int64_t>(st.st_mtime);
        data->dev = static_cast<uint64_t>(st.st_dev);
        data->ino = static_cast<uint64_t>(st.st_ino);
        if (S_ISDIR(st.st_mode))
            data->err = EISDIR;
        else if (!S_ISREG(st.st_mode))
            data->err = kNotRegularFile;
        else if (!search->followLinks && LeavesLogTree(search->base, path))
            data->err = kLinkLeavesLogTree;
    } else {
        data->err = errno;
    }
    const char* slash = strrchr(path, '/');
    CopyText(data->name, slash != nullptr ? slash + 1 : path);
    CopyText(data->path, path);
    search->index++;
    return 0;
}

void FindCloseMatches(LogSearch* search) {
    if (search->active) globfree(&search->glob);
    search->active = 0;
    search->index = 0;
}

static void NoteFault(LogSearch* search, const char* path, int err) {
    // A directory that does not exist is the missing-logs case the error
    // page already explains; only one that exists and cannot be read is news.
    if (search->faultErr != 0 || err == 0 || err == ENOENT || err == ENOTDIR) return;
    CopyText(search->faultPath, path);
    search->faultErr = err;
}

static int GlobFault(const char* path, int err) {
    if (tGlobbing != nullptr) NoteFault(tGlobbing, path, err);
    return 0;  // go on with the other directories
}

// A pattern without wildcards is not looked up in its directory but
// examined directly, and glob() then says nothing of why it failed.
static void FindFaultOfNoMatch(LogSearch* search, const char* pattern) {
    struct stat st;
    if (strpbrk(pattern, "*?[") == nullptr) {
        if (stat(pattern, &st) != 0 && errno != ENOENT) NoteFault(search, pattern, errno);
        return;
    }
    char dir[kPathSize];
    MakeDirWithSlash(dir, pattern);
    if (dir[0] == '\0') CopyText(dir, ".");
    DIR* d = opendir(dir);
    if (d != nullptr) {
        closedir(d);
    } else if (errno != ENOENT) {
        NoteFault(search, dir, errno);
    }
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
