// A fresh folder under /tmp made the working directory of a test, and
// afterwards the old working directory restored and the folder removed, so
// that the relative paths a run writes never land in the source tree.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tw {

class ScratchDir {
   public:
    // Wrap the calls in ASSERT_NO_FATAL_FAILURE: a folder that could not be
    // entered must stop the test that needs it.
    void Enter(const char* prefix) {
        ASSERT_NE(nullptr, getcwd(mOldDir, sizeof mOldDir));
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(nullptr, mkdtemp(buf.data()));
        mDir = buf.data();
        ASSERT_EQ(0, chdir(mDir.c_str()));
    }
    void Leave() {
        ASSERT_EQ(0, chdir(mOldDir));
        std::string cmd = "rm -rf '" + mDir + "'";
        ASSERT_EQ(0, system(cmd.c_str()));
    }
    const std::string& Path() const { return mDir; }

   private:
    char mOldDir[PATH_MAX] = "";
    std::string mDir;
};

}  // namespace tw
