// A scratch directory for configuration and passwords files, and the
// resets every configuration test starts from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classify/dnslook.h"
#include "common/output.h"
#include "config/param.h"
#include "didudaze/didudaze.h"
#include "../support/exit_guard.h"
#include "request/nice.h"

namespace tw {

class ConfigFixture : public ::testing::Test {
   protected:
    void SetUp() override {
        ArmExitGuard();
        Param_Reset();
        DidudAze_Reset();
        DNSLookup_Reset();
        initialize(&req, &env);
        ASSERT_NE(nullptr, getcwd(mOldDir, sizeof mOldDir));
        char pattern[] = "/tmp/tw_config_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        mDir = pattern;
        ASSERT_EQ(0, chdir(mDir.c_str()));
    }
    void TearDown() override {
        DisarmExitGuard();
        EndTallywhirlCleanup(&req);
        Param_Reset();
        DidudAze_Reset();
        DNSLookup_Reset();
        SetOutStream(nullptr);
        ASSERT_EQ(0, chdir(mOldDir));
        std::string cmd = "rm -rf '" + mDir + "'";
        ASSERT_EQ(0, system(cmd.c_str()));
    }
    void WriteFile(const char* name, const std::string& text) {
        FILE* f = fopen(name, "wb");
        ASSERT_NE(nullptr, f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    ReportRequest req;
    CgiEnvironment env;
    char mOldDir[PATH_MAX];
    std::string mDir;
};

}  // namespace tw
